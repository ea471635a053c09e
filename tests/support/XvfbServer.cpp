/*
 * Starts an Xvfb child process, learns its display number through a pipe and connects to it, then
 * offers helpers that send pointer input to windows on a display. The constructor blocks until the
 * child reports a number or closes the pipe, and it sets DISPLAY before connecting, so programs
 * spawned later with this environment reach the same server. The destructor undoes this in
 * reverse: connection first, then the process.
 */
#include "XvfbServer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace hollowave_test {

XvfbServer::XvfbServer(const char* geometry)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may itself be descriptor 3.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The child is told "-displayfd 3", so the pipe's write end has to sit at exactly that number.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // The server must not hold the test runner's output open, and it ends with its last
    // client: a test that dies leaves no server behind and no runner waiting for one.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string size = geometry;
    char arg0[] = "Xvfb", displayfd[] = "-displayfd", fd[] = "3", screen[] = "-screen",
         screenNo[] = "0", nolisten[] = "-nolisten", tcp[] = "tcp", terminate[] = "-terminate";
    char* argv[] = {arg0, displayfd, fd, screen, screenNo, &size[0], nolisten, tcp, terminate, nullptr};
    const int spawned = posix_spawnp(&fServer, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read below would never see end of file if
    // the server died without reporting.
    close(fds[1]);
    if (spawned != 0) {
        // A failed spawn may leave the pid unspecified; zero keeps the destructor from signalling
        // a stray process.
        fServer = 0;
        close(fds[0]);
        return;
    }
    char number[16] = {};
    size_t got = 0;
    // The number may arrive in pieces, so reading goes on to the newline. The last byte of the
    // buffer is never filled and ends the string for atoi: "99\n" becomes ":99".
    while (got + 1 < sizeof(number)) {
        const ssize_t n = read(fds[0], number + got, sizeof(number) - 1 - got);
        if (n <= 0)
            break;
        got += size_t(n);
        if (number[got - 1] == '\n')
            break;
    }
    close(fds[0]);
    // fServer stays set here, so the destructor still ends and reaps the child.
    if (got == 0)
        return;
    fName = ":" + std::to_string(std::atoi(number));
    setenv("DISPLAY", fName.c_str(), 1);
    fDisplay = XOpenDisplay(fName.c_str());
}

XvfbServer::~XvfbServer()
{
    // Closed while the server still runs, because Xlib by default ends the whole process when it
    // finds a connection broken.
    if (fDisplay != nullptr)
        XCloseDisplay(fDisplay);
    if (fServer > 0) {
        kill(fServer, SIGTERM);
        waitpid(fServer, nullptr, 0);
    }
}

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // Each call also counts ".", ".." and the descriptor opendir itself holds, so compare two
        // counts rather than reading one alone.
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

void sendPointerEvent(Display* display, Window target, int type, unsigned button, int x, int y, unsigned state)
{
    XEvent ev{};
    ev.type = type;
    if (type == MotionNotify) {
        ev.xmotion.window = target;
        ev.xmotion.x = x;
        ev.xmotion.y = y;
        ev.xmotion.state = state;
        XSendEvent(display, target, True, PointerMotionMask, &ev);
    } else if (type == LeaveNotify) {
        ev.xcrossing.window = target;
        ev.xcrossing.x = x;
        ev.xcrossing.y = y;
        ev.xcrossing.state = state;
        ev.xcrossing.mode = int(button);
        ev.xcrossing.detail = NotifyAncestor;
        XSendEvent(display, target, True, LeaveWindowMask, &ev);
    } else {
        ev.xbutton.window = target;
        ev.xbutton.button = button;
        ev.xbutton.x = x;
        ev.xbutton.y = y;
        XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
    }
    // XSendEvent only queues the request in Xlib's buffer; without the flush the target might not
    // get it until a later call.
    XFlush(display);
}

bool xdotoolWhileTurning(const std::vector<std::string>& arguments, const std::function<void()>& turn)
{
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, which must not change from here until the spawn.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 while the child runs, so turn() is called back to back without a pause,
    // and perhaps not at all if xdotool exits at once. An exit by signal counts as failure.
    while (waitpid(child, &status, WNOHANG) == 0)
        turn();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace hollowave_test
