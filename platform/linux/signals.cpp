// SIGINT and SIGTERM on Linux: SDL's handlers chained behind one of ours, so that a signal that comes while the game is busy is not left waiting for the next sleep.
#include <csignal>

#include "../sdl/system.h"
#include "system_parts.h"

namespace {

// SDL turns SIGINT and SIGTERM into a quit event, which comes when the
// events are next read. A signal that comes during a sleep cuts it short,
// and the events are read at once; one that comes while the game is busy
// is noted here, so that the next pass reads them.
class SignalNote {
public:
    // Called once SDL has put its handlers in place.
    void start() {
        for (int i = 0; i < 2; ++i) {
            struct sigaction current {};
            if (sigaction(SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_DFL ||
                current.sa_handler == SIG_IGN || (current.sa_flags & SA_SIGINFO) != 0 ||
                current.sa_handler == note) {
                continue;  // no handler of SDL's to go before
            }
            sdl_[i] = current;
            struct sigaction ours = current;
            ours.sa_handler = note;
            sigaction(SIGNALS[i], &ours, nullptr);
        }
    }

    // Called before SDL takes its handlers away.
    void stop() {
        for (int i = 0; i < 2; ++i) {
            struct sigaction current {};
            if (sigaction(SIGNALS[i], nullptr, &current) == 0 && current.sa_handler == note) {
                sigaction(SIGNALS[i], &sdl_[i], nullptr);
            }
        }
        came_ = 0;
    }

    // True once after a signal came.
    bool take() {
        if (came_ == 0) {
            return false;
        }
        came_ = 0;
        return true;
    }

private:
    static constexpr int SIGNALS[2] = {SIGINT, SIGTERM};

    static void note(int number) {
        came_ = 1;
        const struct sigaction& sdl = sdl_[number == SIGINT ? 0 : 1];
        if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) {
            sdl.sa_handler(number);
        }
    }

    static inline volatile std::sig_atomic_t came_ = 0;
    static inline struct sigaction sdl_[2]{};
};

SignalNote signalNote;

}  // namespace

void linuxsystem::startSignalNote() { signalNote.start(); }

void linuxsystem::stopSignalNote() { signalNote.stop(); }

bool sdlsystem::takeSignal() { return signalNote.take(); }
