// The version resource, the manifest and the icon, read back from the executable
// they are linked into.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads this executable's whole version resource into a buffer sized by GetFileVersionInfoSizeW;
// an empty result means there was none or reading it failed.
std::vector<char> OwnVersionInfo() {
  wchar_t executable[MAX_PATH];
  GetModuleFileNameW(nullptr, executable, MAX_PATH);
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(executable, &ignored));
  if (info.empty() || !GetFileVersionInfoW(executable, 0, static_cast<DWORD>(info.size()), info.data())) info.clear();
  return info;
}

// Looks up a string in the US English, code page 1252 block, 0409 and 04E4; absent or empty
// strings come back as <missing> so a failed check shows it.
std::wstring StringValue(std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"<missing>";
  // The length VerQueryValueW gives for a string counts its terminating null, so one character is
  // taken off.
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);  // without the terminator
}

TEST(VersionResource, IsUsEnglishCodePage1252WithVersion1000) {
  std::vector<char> info = OwnVersionInfo();
  ASSERT_FALSE(info.empty());

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // 0xFEEF04BD is the signature every VS_FIXEDFILEINFO carries; each version pair packs two 16-bit
  // parts high then low, so 0x00010000 and 0 read as 1.0.0.0.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The translation entry is one language and code-page pair of two WORDs, 4 bytes; 1252 is
  // 0x04E4, so it matches the block StringValue reads.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 1252);

  EXPECT_EQ(StringValue(info, L"FileDescription"), L"Quillora");
  EXPECT_EQ(StringValue(info, L"ProductName"), L"Quillora");
  EXPECT_EQ(StringValue(info, L"FileVersion"), L"1.0.0.0");
  EXPECT_EQ(StringValue(info, L"ProductVersion"), L"1.0.0.0");
}

TEST(Manifest, DeclaresDpiCommonControlsLevelAndSystems) {
  // RT_MANIFEST, as the wide-character resource type
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const HGLOBAL loaded = LoadResource(nullptr, found);
  ASSERT_NE(loaded, nullptr);
  // The manifest is taken whole as bytes, and each check below is a plain substring search, so
  // every required text must appear exactly as written in the table.
  const std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
  // Each GUID is the supportedOS id of the Windows release in its comment.
  const char* kRequired[] = {
      ">True/PM</dpiAware>",
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      "publicKeyToken=\"6595b64144ccf1df\"",
      "level=\"asInvoker\"",
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
  };
  for (const char* text : kRequired) EXPECT_NE(manifest.find(text), std::string::npos) << text;
}

TEST(Icon, ExplorerFindsTheProgramIconInEverySizeItDraws) {
  // Explorer and the taskbar take the executable's first icon group.
  HICON shown = nullptr;
  wchar_t executable[MAX_PATH];
  GetModuleFileNameW(nullptr, executable, MAX_PATH);
  // With index 0 and one large icon asked for, ExtractIconExW must find exactly one.
  ASSERT_EQ(ExtractIconExW(executable, 0, &shown, nullptr, 1), 1u);
  DestroyIcon(shown);

  // For each size, the resource IDI_ICON1 must load at that size and yield a colour bitmap exactly
  // that wide.
  for (const int size : {16, 32, 48, 256}) {
    const auto icon =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts)) << size;
    BITMAP colour{};
    GetObjectW(parts.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    // GetIconInfo hands back bitmaps the caller owns, so both are deleted along with the icon.
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
}

}  // namespace
