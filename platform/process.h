// The process and its place in the system, where each system has its own
// way: start-up and end (console, display scaling, timer resolution), the
// executable's path, the user's home, terminals and binary output, precise
// wake-ups. Not here: environment variables (std::getenv serves every system).
#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

// The absolute path of the running executable; empty when it cannot be known.
std::filesystem::path executablePath();

// The home folder that per-user data folders (XDG) hang off: $HOME, else the
// user database. Windows keeps no such folders: nullopt there, as when unknown.
std::optional<std::string> homeDirectory();

// The per-user folder that settings files go in: $XDG_CONFIG_HOME when it is
// absolute, else ~/.config (Linux); %APPDATA% (Windows). nullopt when unknown.
std::optional<std::filesystem::path> userConfigFolder();

// Whether the system keeps per-user data in the XDG folders ($XDG_DATA_HOME,
// ~/.local/share): Linux does, Windows does not (an XDG_DATA_HOME there is
// another program's business).
bool keepsXdgDataFolders();

// First thing in main. Windows: attaches to the console of the program that
// started this one (the player is a windowed program), makes the process
// DPI-aware so a display mode is the pixels it names, and asks for 1 ms
// timer and sleep resolution. Linux: a write past the shell's file-size
// limit fails (and is reported) instead of ending the process.
void prepareProcess();

// Last thing in main, with its exit status. Windows: when the process had
// nowhere to print (started without a console, say by a double click), a
// failure's last message line is shown in a message box. Returns `status`.
int finishProcess(int status);

// True when `f` writes to a terminal (a console on Windows).
bool isTerminal(std::FILE* f);

// Makes `f` carry bytes unchanged (no newline translation), and a reader
// that goes away a write error rather than the end of the process.
void useForBinaryOutput(std::FILE* f);

// Asks that the calling thread's sleeps end on time (Linux: 1 ns timer
// slack instead of the default 50 us; Windows does it process-wide in
// prepareProcess). Cheap to call again.
void wakeOnTime();
