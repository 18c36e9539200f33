// Checks of the host's parts that a window cannot show: the console set-up against stand-in
// system operations, the text conversion, and the resources built into the program.
//
// host_unit_tests.exe <path of tovrel_teacher_app.exe>
#include "utils.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both counters feed the summary line and the exit code in wmain. A check passed over by an early
// return lands in neither, so the total shrinks when a resource is absent.
int g_passed = 0;
int g_failed = 0;

// A failed check does not stop the test: it is counted, its detail is printed, and the code after
// it still runs. A caller must therefore guard itself before it uses what it has just checked, as
// TestIcon does with the icon group.
void Check(bool ok, const std::string &name, const std::string &detail = {})
{
    if (ok) {
        ++g_passed;
        std::printf("ok %s\n", name.c_str());
    } else {
        ++g_failed;
        std::printf("FAIL %s: %s\n", name.c_str(), detail.c_str());
    }
}

// T is deduced from both arguments, so they must have the same type; that is why callers wrap
// literals in std::string and pass numbers through std::to_string.
template <typename T> void CheckEqual(const T &actual, const T &expected, const std::string &name)
{
    Check(actual == expected, name, "got \"" + actual + "\", expected \"" + expected + "\"");
}

// Answers SetUpConsole from preset flags and appends each request to one string, so a single
// comparison covers both which operations were asked for and in what order. The defaults describe
// a start with neither a parent console nor a debugger, where the other operations succeed.
class RecordingConsole final : public ConsoleSystem {
public:
    bool parentConsole = false;
    bool debugger = false;
    bool allocates = true;
    bool reopensOutput = true;
    bool reopensError = true;
    std::string calls;

    bool AttachParentConsole() override { return Record("attach_parent", parentConsole); }
    bool IsDebuggerAttached() override { return Record("debugger", debugger); }
    bool AllocateConsole() override { return Record("alloc", allocates); }
    // For the output stream, CONOUT$ and w, the record reads "reopen out CONOUT$ w". A stream
    // other than Output is recorded as err.
    bool ReopenStream(Stream stream, const char *device, const char *mode) override
    {
        const bool output = stream == Stream::Output;
        return Record(std::string("reopen ") + (output ? "out " : "err ") + device + " " + mode,
                      output ? reopensOutput : reopensError);
    }
    // This operation and the two below return nothing to the caller, so the true handed to Record
    // has no effect.
    void DuplicateOutputOnto(int descriptor) override { Record("dup " + std::to_string(descriptor), true); }
    void SynchroniseStreams() override { Record("sync", true); }
    void ReattachEngineOutputs() override { Record("reattach", true); }

private:
    // The comma goes in front of every entry but the first, which is the form the expected strings
    // use. The entry is written whatever the result is, so failed operations appear in the list
    // too.
    bool Record(const std::string &call, bool result)
    {
        calls += (calls.empty() ? "" : ",") + call;
        return result;
    }
};

// The rows fix where the set-up stops. A parent console ends it before the debugger is asked
// about, no debugger ends it after two calls, and a failed allocation ends it after three. A
// failed reopening does not end it: the output is duplicated onto that stream's descriptor, 1 for
// output or 2 for error, and the remaining steps follow.
void TestConsoleSetUp()
{
    struct Row {
        const char *name;
        bool parent, debugger, allocates, reopensOutput, reopensError;
        const char *expected;
    };
    const Row rows[] = {
        {"parent console, no debugger", true, false, true, true, true, "attach_parent"},
        {"parent console wins over a debugger", true, true, true, true, true, "attach_parent"},
        {"desktop start without debugger", false, false, true, true, true, "attach_parent,debugger"},
        {"debugger without parent console", false, true, true, true, true,
         "attach_parent,debugger,alloc,reopen out CONOUT$ w,reopen err CONOUT$ w,sync,reattach"},
        {"console allocation fails", false, true, false, true, true, "attach_parent,debugger,alloc"},
        {"output reopening fails", false, true, true, false, true,
         "attach_parent,debugger,alloc,reopen out CONOUT$ w,dup 1,reopen err CONOUT$ w,sync,"
         "reattach"},
        {"error reopening fails", false, true, true, true, false,
         "attach_parent,debugger,alloc,reopen out CONOUT$ w,reopen err CONOUT$ w,dup 2,sync,"
         "reattach"},
    };
    for (const Row &row : rows) {
        // The recorded calls accumulate, so every row needs a console of its own.
        RecordingConsole console;
        console.parentConsole = row.parent;
        console.debugger = row.debugger;
        console.allocates = row.allocates;
        console.reopensOutput = row.reopensOutput;
        console.reopensError = row.reopensError;
        SetUpConsole(console);
        CheckEqual(console.calls, std::string(row.expected), std::string("console: ") + row.name);
    }
}

// No text, empty text and malformed text are all expected to give an empty string, so the result
// alone does not tell them apart. Expected values are spelled as bytes, independent of the
// encoding of this source.
void TestUtf16ToUtf8()
{
    CheckEqual(Utf16ToUtf8(nullptr), std::string(), "utf8: no text");
    CheckEqual(Utf16ToUtf8(L""), std::string(), "utf8: empty text");
    CheckEqual(Utf16ToUtf8(L"letter a"), std::string("letter a"), "utf8: ascii");
    // A hex escape takes in all hex digits that follow it. Here z or a backslash ends each one; a
    // letter from a to f in that place would become part of the number.
    CheckEqual(Utf16ToUtf8(L"O\x02BBzbek \x0442\x0435\x0441\x0442"),
               std::string("O\xCA\xBBzbek \xD1\x82\xD0\xB5\xD1\x81\xD1\x82"), "utf8: two scripts");
    // The pair D83D DE00 stands for U+1F600, which takes four bytes in UTF-8.
    CheckEqual(Utf16ToUtf8(L"\xD83D\xDE00"), std::string("\xF0\x9F\x98\x80"), "utf8: surrogate pair");
    // One bad unit discards the whole text: the valid "ab" in front of it is not returned either.
    CheckEqual(Utf16ToUtf8(L"ab\xD800"), std::string(), "utf8: unpaired high surrogate");
    CheckEqual(Utf16ToUtf8(L"a\xDC00z"), std::string(), "utf8: unpaired low surrogate");

    // An x takes one byte in UTF-8, so the byte count equals the number of units converted.
    std::wstring longText(40000, L'x');
    CheckEqual(std::to_string(Utf16ToUtf8(longText.c_str()).size()), std::string("32767"),
               "utf8: cut at 32767 units");
    std::wstring exact(32767, L'y');
    CheckEqual(std::to_string(Utf16ToUtf8(exact.c_str()).size()), std::string("32767"),
               "utf8: 32767 units kept whole");
    // The cut falls between the halves of a pair, which leaves an unpaired surrogate.
    std::wstring splitPair(32766, L'z');
    // After 32766 letters the high half is unit 32767, the last one inside the limit, and the low
    // half is unit 32768.
    splitPair += L"\xD83D\xDE00";
    CheckEqual(Utf16ToUtf8(splitPair.c_str()), std::string(), "utf8: cut inside a pair");
}

// Copies the bytes by the resource's recorded size, because resource data need not end in a zero
// and an image contains zeros. The copy stays valid after the module is freed. An absent resource
// gives an empty string.
std::string ResourceText(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource)
        return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const char *data = static_cast<const char *>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, resource)) : std::string();
}

#pragma pack(push, 2)
// The packing of 2 matters: an entry takes 14 bytes and the first starts at offset 6, right after
// three WORDs. Default alignment would move it to offset 8 and every field would be read from the
// wrong place.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

// Goes from the group to the picture: the entry's id names the RT_ICON resource that holds the
// image bytes.
void TestIcon(HMODULE module)
{
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    Check(group != nullptr, "icon: group 101 exists");
    if (!group)
        return;
    const auto *header = static_cast<const GroupIconHeader *>(LockResource(LoadResource(module, group)));
    Check(header->count == 1, "icon: a single image", std::to_string(header->count));
    const GroupIconEntry &entry = header->entries[0];
    // Width and height are single bytes and cannot hold 256, so the format writes 0 for it.
    Check(entry.width == 0 && entry.height == 0, "icon: 256 x 256",
          std::to_string(entry.width) + "x" + std::to_string(entry.height));
    Check(entry.bitCount == 32, "icon: 32 bits", std::to_string(entry.bitCount));
    const std::string image = ResourceText(module, RT_ICON, MAKEINTRESOURCEW(entry.id));
    // An image shorter than eight bytes, or an absent one, compares as different and fails the
    // check below.
    const bool png = image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, high byte first. 256 is
    // 00 00 01 00, which puts the 1 at bytes 18 and 22. Byte 25 is the colour type, and 6 means
    // RGB with alpha.
    Check(png && image.size() > 24 && static_cast<unsigned char>(image[18]) == 1 &&
              static_cast<unsigned char>(image[22]) == 1 && image[25] == 6,
          "icon: image is 256 x 256 RGBA");
}

std::string VersionString(const std::vector<char> &block, const wchar_t *field)
{
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + field;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
        return "<none>";
    const wchar_t *text = static_cast<const wchar_t *>(value);
    std::string ascii;
    for (; *text; ++text)
        ascii.push_back(static_cast<char>(*text));
    return ascii;
}

void TestVersion(const wchar_t *path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    Check(size > 0, "version: block exists");
    if (size == 0)
        return;
    std::vector<char> block(size);
    GetFileVersionInfoW(path, 0, size, block.data());
    // VerQueryValueW points this into block rather than copying, so block must outlive it. If the
    // query fails it stays null and both checks below fail.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length);
    // Each DWORD packs two 16-bit numbers: 0x00010000 is 1.0 and 0x000A000A is 10.10.
    Check(fixed && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x000A000A,
          "version: file version 1.0.10.10");
    Check(fixed && fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x000A000A,
          "version: product version 1.0.10.10");
    CheckEqual(VersionString(block, L"FileVersion"), std::string("1.0.10+10"), "version: FileVersion");
    CheckEqual(VersionString(block, L"ProductVersion"), std::string("1.0.10+10"), "version: ProductVersion");
    for (const wchar_t *field : {L"FileDescription", L"InternalName", L"ProductName"}) {
        std::string name;
        for (const wchar_t *c = field; *c; ++c)
            name.push_back(static_cast<char>(*c));
        CheckEqual(VersionString(block, field), std::string("tovrel_teacher_app"), "version: " + name);
    }
    CheckEqual(VersionString(block, L"OriginalFilename"), std::string("tovrel_teacher_app.exe"),
               "version: OriginalFilename");
}

// Searches for exact text instead of parsing the XML, so a manifest with the same meaning but
// single quotes or other spacing would fail.
void TestManifest(HMODULE module)
{
    const std::string manifest = ResourceText(module, RT_MANIFEST, MAKEINTRESOURCEW(1));
    const char *needles[] = {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
    for (const char *needle : needles)
        Check(manifest.find(needle) != std::string::npos, std::string("manifest: ") + needle);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    TestConsoleSetUp();
    TestUtf16ToUtf8();
    if (argc > 1) {
        // Loaded as data, the program does not run and its imports are not resolved, while the
        // resource functions still accept the handle.
        HMODULE program =
            LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        Check(program != nullptr, "program loads as resources");
        if (program) {
            TestIcon(program);
            TestManifest(program);
            FreeLibrary(program);
        }
        // Reads the file by path, so it runs even when the load above failed.
        TestVersion(argv[1]);
    } else {
        // Counted as a failure so that a run without the resource checks cannot exit with 0.
        Check(false, "program path given");
    }
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
