#include "logic/keyboard_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace holdrim {

namespace {

struct Language {
  std::uint16_t primary;  // the LANGID's low 10 bits
  std::string_view code;  // ISO 639-1, upper case
  std::string_view name;
};

// clang-format off
constexpr std::array<Language, 66> kLanguages = {{
    {0x01, "AR", "Arabic"},     {0x02, "BG", "Bulgarian"},  {0x03, "CA", "Catalan"},
    {0x04, "ZH", "Chinese"},    {0x05, "CS", "Czech"},      {0x06, "DA", "Danish"},
    {0x07, "DE", "German"},     {0x08, "EL", "Greek"},      {0x09, "EN", "English"},
    {0x0A, "ES", "Spanish"},    {0x0B, "FI", "Finnish"},    {0x0C, "FR", "French"},
    {0x0D, "HE", "Hebrew"},     {0x0E, "HU", "Hungarian"},  {0x0F, "IS", "Icelandic"},
    {0x10, "IT", "Italian"},    {0x11, "JA", "Japanese"},   {0x12, "KO", "Korean"},
    {0x13, "NL", "Dutch"},      {0x14, "NB", "Norwegian"},  {0x15, "PL", "Polish"},
    {0x16, "PT", "Portuguese"}, {0x18, "RO", "Romanian"},   {0x19, "RU", "Russian"},
    {0x1A, "HR", "Croatian"},   {0x1B, "SK", "Slovak"},     {0x1C, "SQ", "Albanian"},
    {0x1D, "SV", "Swedish"},    {0x1E, "TH", "Thai"},       {0x1F, "TR", "Turkish"},
    {0x20, "UR", "Urdu"},       {0x21, "ID", "Indonesian"}, {0x22, "UK", "Ukrainian"},
    {0x23, "BE", "Belarusian"}, {0x24, "SL", "Slovenian"},  {0x25, "ET", "Estonian"},
    {0x26, "LV", "Latvian"},    {0x27, "LT", "Lithuanian"}, {0x29, "FA", "Persian"},
    {0x2A, "VI", "Vietnamese"}, {0x2B, "HY", "Armenian"},   {0x2C, "AZ", "Azerbaijani"},
    {0x2D, "EU", "Basque"},     {0x2F, "MK", "Macedonian"}, {0x36, "AF", "Afrikaans"},
    {0x37, "KA", "Georgian"},   {0x38, "FO", "Faroese"},    {0x39, "HI", "Hindi"},
    {0x3A, "MT", "Maltese"},    {0x3C, "GA", "Irish"},      {0x3E, "MS", "Malay"},
    {0x3F, "KK", "Kazakh"},     {0x40, "KY", "Kyrgyz"},     {0x41, "SW", "Swahili"},
    {0x43, "UZ", "Uzbek"},      {0x44, "TT", "Tatar"},      {0x45, "BN", "Bangla"},
    {0x46, "PA", "Punjabi"},    {0x47, "GU", "Gujarati"},   {0x49, "TA", "Tamil"},
    {0x4A, "TE", "Telugu"},     {0x4B, "KN", "Kannada"},    {0x4C, "ML", "Malayalam"},
    {0x4E, "MR", "Marathi"},    {0x52, "CY", "Welsh"},      {0x56, "GL", "Galician"},
}};

// Languages whose name, or two letters, depend on the country, the common
// ones by name.
struct Variant {
  std::uint16_t langid;
  std::string_view code;  // empty: the language's
  std::string_view name;
};
constexpr std::array<Variant, 36> kVariants = {{
    {0x0409, "", "English (United States)"},   {0x0809, "", "English (United Kingdom)"},
    {0x0C09, "", "English (Australia)"},       {0x1009, "", "English (Canada)"},
    {0x1409, "", "English (New Zealand)"},     {0x1809, "", "English (Ireland)"},
    {0x4009, "", "English (India)"},           {0x0407, "", "German (Germany)"},
    {0x0807, "", "German (Switzerland)"},      {0x0C07, "", "German (Austria)"},
    {0x1007, "", "German (Luxembourg)"},       {0x040C, "", "French (France)"},
    {0x080C, "", "French (Belgium)"},          {0x0C0C, "", "French (Canada)"},
    {0x100C, "", "French (Switzerland)"},      {0x0410, "", "Italian (Italy)"},
    {0x0810, "", "Italian (Switzerland)"},     {0x040A, "", "Spanish (Spain, Traditional Sort)"},
    {0x0C0A, "", "Spanish (Spain)"},           {0x080A, "", "Spanish (Mexico)"},
    {0x0416, "", "Portuguese (Brazil)"},       {0x0816, "", "Portuguese (Portugal)"},
    {0x0413, "", "Dutch (Netherlands)"},       {0x0813, "", "Dutch (Belgium)"},
    {0x041D, "", "Swedish (Sweden)"},          {0x0419, "", "Russian (Russia)"},
    {0x0404, "", "Chinese (Traditional, Taiwan)"}, {0x0804, "", "Chinese (Simplified, China)"},
    {0x0414, "NB", "Norwegian Bokm\xC3\xA5l (Norway)"}, {0x0814, "NN", "Norwegian Nynorsk (Norway)"},
    {0x041A, "", "Croatian (Croatia)"},        {0x081A, "SR", "Serbian (Latin)"},
    {0x0C1A, "SR", "Serbian (Cyrillic)"},      {0x141A, "BS", "Bosnian (Latin)"},
    {0x0406, "", "Danish (Denmark)"},          {0x0415, "", "Polish (Poland)"},
}};
// clang-format on

}  // namespace

LayoutName layout_name(LayoutId layout) {
  const auto langid = static_cast<std::uint16_t>(layout & 0xFFFF);
  const auto primary = static_cast<std::uint16_t>(langid & 0x3FF);
  const auto language = std::find_if(kLanguages.begin(), kLanguages.end(),
                                     [&](const Language& l) { return l.primary == primary; });
  const auto variant = std::find_if(kVariants.begin(), kVariants.end(),
                                    [&](const Variant& v) { return v.langid == langid; });
  LayoutName name;
  if (language != kLanguages.end()) {
    name.short_name = language->code;
    name.full_name = language->name;
  }
  if (variant != kVariants.end()) {
    if (!variant->code.empty()) name.short_name = variant->code;
    name.full_name = variant->name;
  }
  if (name.short_name.empty()) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(langid));
    name.short_name = hex;
    name.full_name = std::string("Keyboard layout ") + hex;
  }
  return name;
}

LayoutId next_layout(std::span<const LayoutId> layouts, LayoutId current, bool forward) {
  if (layouts.empty()) return current;
  const auto at = std::find(layouts.begin(), layouts.end(), current);
  if (at == layouts.end()) return layouts.front();
  const std::size_t i = static_cast<std::size_t>(at - layouts.begin());
  const std::size_t n = layouts.size();
  return layouts[forward ? (i + 1) % n : (i + n - 1) % n];
}

}  // namespace holdrim
