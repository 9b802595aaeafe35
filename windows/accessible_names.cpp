#include "windows/accessible_names.h"

#include <objbase.h>
// The annotation's class, interface and property ids, defined here.
#include <initguid.h>
#include <oleacc.h>
#include <wrl/client.h>

#include "win32/system_dll.h"

namespace holdrim::win {

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kOle[] = L"ole32.dll";

ComPtr<IAccPropServices> annotations() {
  static const auto co_initialize_ex =
      system_function<decltype(&CoInitializeEx)>(kOle, "CoInitializeEx");
  static const auto co_create_instance =
      system_function<decltype(&CoCreateInstance)>(kOle, "CoCreateInstance");
  if (!co_initialize_ex || !co_create_instance) return nullptr;
  // oleacc.dll from the system directory before COM looks for the class:
  // the registry names it by its path in any case.
  if (!system_dll(L"oleacc.dll")) return nullptr;
  // S_FALSE: COM had been started on this thread already, which will do.
  if (FAILED(co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED))) return nullptr;
  ComPtr<IAccPropServices> services;
  if (FAILED(co_create_instance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices,
                                reinterpret_cast<void**>(services.GetAddressOf()))))
    return nullptr;
  return services;
}

}  // namespace

void give_accessible_names(std::initializer_list<AccessibleName> names) {
  // Kept for the run: the annotations last as long as the controls.
  static const ComPtr<IAccPropServices> services = annotations();
  if (!services) return;
  for (const AccessibleName& n : names) {
    if (!n.control) continue;
    services->SetHwndPropStr(n.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, n.name);
    if (n.role == AccessibleRole::Button) {
      VARIANT role{};
      role.vt = VT_I4;
      role.lVal = ROLE_SYSTEM_PUSHBUTTON;
      services->SetHwndProp(n.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_ROLE, role);
    }
  }
}

}  // namespace holdrim::win
