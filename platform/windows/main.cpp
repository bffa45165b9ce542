// snake3's entry point on Windows: the wide command line as UTF-8, messages to the console or to %APPDATA%\snake3\snake3.log, and a message box when the game could not start.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "../files.h"
#include "../host_files.h"
#include "../translate.h"
#include "utf16.h"

namespace {

// The log is started afresh (the old one kept as snake3.old.log) once it
// grows past this.
constexpr long long LOG_LIMIT = 64 * 1024;

// True when the process was given somewhere to write this stream: a
// console, a file or a pipe (cmd's > and |, a test harness).
bool hasOwnPlace(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Sends stream (stdout, fd 1, or stderr, fd 2) to the file at path, opened
// with mode. freopen cannot do it for a GUI program started without
// somewhere to write: the C runtime (msvcrt) marks such a stream with no
// descriptor at all (-2), and Wine's refuses to reopen it. The descriptor is
// made to name the file, and the stream to use the descriptor.
bool sendTo(FILE* stream, int fd, const wchar_t* path, const wchar_t* mode) {
    std::fflush(stream);
    FILE* file = _wfopen(path, mode);
    if (file == nullptr) return false;
    const bool moved = _dup2(_fileno(file), fd) == 0;
    std::fclose(file);
    if (!moved) return false;
    if (_fileno(stream) != fd) stream->_file = fd;
    return true;
}

long long sizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Where the messages of a game started without a console go.
struct Log {
    std::wstring path;
    long long start = 0;  // the log's size before this run wrote to it
};

// Opens the log for the streams that have no place of their own: the
// player's folder, or the temporary folder when there is none. False when
// neither can be written.
bool openLog(bool out, bool err, Log& log) {
    std::vector<std::wstring> candidates;
    std::string failure;
    const std::string folder = hostPlayerFolder();
    if (!folder.empty() && hostMakeFolders(folder, &failure)) candidates.push_back(widened(folder) + L"\\snake3.log");
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n > 0 && n <= MAX_PATH) candidates.push_back(std::wstring(temp, n) + L"snake3.log");
    for (const std::wstring& path : candidates) {
        if (sizeOf(path) > LOG_LIMIT) {
            const std::wstring old = path.substr(0, path.size() - 4) + L".old.log";
            MoveFileExW(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        const long long start = sizeOf(path);
        if (err && !sendTo(stderr, 2, path.c_str(), L"a")) continue;
        if (out && !sendTo(stdout, 1, path.c_str(), L"a")) continue;
        // Both streams append to one file: each line goes out as it is written.
        setvbuf(stdout, nullptr, _IONBF, 0);
        log.path = path;
        log.start = start < 0 ? 0 : start;
        return true;
    }
    return false;
}

// What this run wrote to the log.
std::wstring written(const Log& log) {
    std::fflush(nullptr);
    FILE* file = _wfopen(log.path.c_str(), L"rb");
    if (file == nullptr) return L"";
    std::string text;
    if (_fseeki64(file, log.start, SEEK_SET) == 0) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0 && text.size() < LOG_LIMIT) text.append(buf, n);
    }
    std::fclose(file);
    return widened(text);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(narrowed(argv[i], wcslen(argv[i])));
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    // Started from cmd or PowerShell, the game writes to their console;
    // given a file or a pipe, there; started from Explorer or the Start
    // menu, to the log.
    const bool outPlaced = hasOwnPlace(STD_OUTPUT_HANDLE);
    const bool errPlaced = hasOwnPlace(STD_ERROR_HANDLE);
    bool console = false;
    if ((!outPlaced || !errPlaced) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        console = true;
        if (!outPlaced) sendTo(stdout, 1, L"CONOUT$", L"w");
        if (!errPlaced) sendTo(stderr, 2, L"CONOUT$", L"w");
    }
    Log log;
    const bool logged = !console && (!outPlaced || !errPlaced) && openLog(!outPlaced, !errPlaced, log);

    const int code = runCommandLine(argc, pointers.data());

    // A game that could not start has shown no window: a player who
    // started it from Explorer learns why from a box.
    if (code != 0 && !console && !errPlaced) {
        std::wstring text = logged ? written(log) : L"";
        if (text.empty()) text = tr(L"The game could not start.");
        if (logged) text += L"\n" + fromUtf8(fill(tr("(These messages are kept in %s.)"), {narrowed(log.path)}));
        MessageBoxW(nullptr, text.c_str(), L"ORLO'S SNAKE 3", MB_OK | MB_ICONERROR);
    }
    return code;
}
