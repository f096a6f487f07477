// A board's node on Windows, for the door under wine: it listens on
// 127.0.0.1 and says its port on standard output, takes one caller's
// connection, writes DOOR32.SYS in the current folder with the accepted
// SOCKET's handle, and starts the door with that handle inherited, as a
// Windows board does.  Its exit status is the door's.
//   door_board PROGRAM MINUTES

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 120;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 121;
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 122;
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const SOCKET caller = accept(listener, nullptr, nullptr);
    closesocket(listener);
    if (caller == INVALID_SOCKET) return 123;
    SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    const std::string door32 = "2\r\n" + std::to_string(caller) +
                               "\r\n115200\r\nVoRN HQ\r\n7\r\nJo Doe\r\nNightowl\r\n10\r\n" + argv[2] + "\r\n1\r\n1\r\n";
    std::FILE* file = std::fopen("door32.sys", "wb");
    if (!file || std::fwrite(door32.data(), 1, door32.size(), file) != door32.size() || std::fclose(file) != 0)
        return 124;

    std::string command = std::string("\"") + argv[1] + "\" --door32 door32.sys";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 125;
    closesocket(caller);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
