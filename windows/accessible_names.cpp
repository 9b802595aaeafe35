#include "windows/accessible_names.h"

#include <commctrl.h>
#include <objbase.h>
// The annotation's class, interface and property ids, defined here.
#include <initguid.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <utility>
#include <vector>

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

// The names not given yet: one list, for FRMmain, the one window that has any.
std::vector<AccessibleName>& waiting() {
  static std::vector<AccessibleName> names;
  return names;
}

LRESULT CALLBACK request_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  // The names first: the system's own accessible object for the control,
  // made once this message is answered, reads them.
  if (msg == WM_GETOBJECT) give_accessible_names_now();
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, request_proc, 0);
    std::erase_if(waiting(), [hwnd](const AccessibleName& n) { return n.control == hwnd; });
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

void give(const std::vector<AccessibleName>& names) {
  // Kept for the run: the annotations last as long as the controls.
  static const ComPtr<IAccPropServices> services = annotations();
  if (!services) return;
  for (const AccessibleName& n : names) {
    services->SetHwndPropStr(n.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, n.name.c_str());
    if (n.role == AccessibleRole::Button) {
      VARIANT role{};
      role.vt = VT_I4;
      role.lVal = ROLE_SYSTEM_PUSHBUTTON;
      services->SetHwndProp(n.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_ROLE, role);
    }
  }
}

}  // namespace

void give_accessible_names_when_asked(std::initializer_list<AccessibleName> names) {
  for (const AccessibleName& n : names) {
    if (!n.control || !SetWindowSubclass(n.control, request_proc, 0, 0)) continue;
    waiting().push_back(n);
  }
}

void give_accessible_names_now() {
  // Taken off the list first: the request may come again while they are
  // given (COM's start-up runs a message loop of its own).
  const std::vector<AccessibleName> names = std::exchange(waiting(), {});
  if (!names.empty()) give(names);
}

}  // namespace holdrim::win
