#include "services/policy_store.h"

#include <windows.h>

#include <vector>

#include "win32/utf.h"

namespace holdrim::win {

namespace {
constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Holdrim2";
// No policy of the program is longer; a larger value is none of its.
constexpr DWORD kMostBytes = 64 * 1024;

// REG_SZ and REG_EXPAND_SZ data need not end in a null, and may hold one
// before their end: the text is what comes before the first.
std::wstring text_of(const std::vector<BYTE>& data) {
  const auto* units = reinterpret_cast<const wchar_t*>(data.data());
  std::wstring text(units, data.size() / sizeof(wchar_t));
  if (const auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  return text;
}

std::wstring expanded(const std::wstring& text) {
  const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0 || needed > kMostBytes) return text;
  std::wstring out(needed, L'\0');
  const DWORD made = ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
  if (made == 0 || made > needed) return text;
  out.resize(made - 1);
  return out;
}
}  // namespace

std::optional<PolicyValue> WinPolicySource::policy_value(PolicyScope scope,
                                                         std::string_view name) const {
  HKEY root = scope == PolicyScope::kMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  // The 64-bit view, where Group Policy writes, for the 32-bit build too.
  if (RegOpenKeyExW(root, kPolicyKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring value_name = widen(name);
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, value_name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<BYTE> data;
  if (status == ERROR_SUCCESS && size <= kMostBytes) {
    data.resize(size);
    // The value may have changed between the two calls: its new size is
    // then what the second call reports, or it fails.
    status = RegQueryValueExW(key, value_name.c_str(), nullptr, &type, data.data(), &size);
    data.resize(status == ERROR_SUCCESS ? size : 0);
  }
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  PolicyValue value;
  if (status != ERROR_SUCCESS || size > kMostBytes) return value;  // of no type the program takes
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    value.kind = PolicyValue::Kind::kNumber;
    CopyMemory(&value.number, data.data(), sizeof(DWORD));
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    value.kind = PolicyValue::Kind::kText;
    const std::wstring text = text_of(data);
    value.text = narrow(type == REG_EXPAND_SZ ? expanded(text) : text);
  }
  return value;
}

}  // namespace holdrim::win
