// Which physical keys count as which game key (the letters, the arrows and the keypad), and the queue of key presses.
#include "keys.h"

namespace {

// The waiting presses, oldest first, in a ring.
Key presses[KEY_PRESS_LIMIT];
// Index of the oldest press, kept in 0 to KEY_PRESS_LIMIT - 1. The next free slot is not stored
// but worked out from this and pressCount.
int firstPress = 0;
int pressCount = 0;

}  // namespace

// gameKeyOf and pushPressesOfNewKeys cast between numbers and keys, so a reordering of either enum
// must stop the build here.
static_assert(ownKey(Key::Escape) == PhysicalKey::Escape && ownKey(Key::W) == PhysicalKey::W &&
                  ownKey(Key::E) == PhysicalKey::E && ownKey(Key::D) == PhysicalKey::D &&
                  ownKey(Key::C) == PhysicalKey::C && ownKey(Key::S) == PhysicalKey::S &&
                  ownKey(Key::X) == PhysicalKey::X && ownKey(Key::Z) == PhysicalKey::Z &&
                  ownKey(Key::A) == PhysicalKey::A && ownKey(Key::Q) == PhysicalKey::Q &&
                  ownKey(Key::P) == PhysicalKey::P,
              "the first physical keys are the game's keys, in order");

Key gameKeyOf(PhysicalKey physical) {
    switch (physical) {
    case PhysicalKey::Up:
    case PhysicalKey::Keypad8: return Key::W;
    case PhysicalKey::Keypad9: return Key::E;
    case PhysicalKey::Right:
    case PhysicalKey::Keypad6: return Key::D;
    case PhysicalKey::Keypad3: return Key::C;
    case PhysicalKey::Down:
    case PhysicalKey::Keypad2: return Key::S;
    case PhysicalKey::Keypad1: return Key::Z;
    case PhysicalKey::Left:
    case PhysicalKey::Keypad4: return Key::A;
    case PhysicalKey::Keypad7: return Key::Q;
    // Only the first eleven keys may get here, as their numbers equal those of Key. A physical key
    // added without a case above would become a value outside Key.
    default: return static_cast<Key>(static_cast<int>(physical));
    }
}

bool anyBoundKeyHeld(Key key, bool (*held)(PhysicalKey)) {
    for (int i = 0; i < PHYSICAL_KEY_COUNT; ++i) {
        const auto physical = static_cast<PhysicalKey>(i);
        if (gameKeyOf(physical) == key && held(physical)) {
            return true;
        }
    }
    return false;
}

void pushKeyPress(Key key) {
    if (pressCount == KEY_PRESS_LIMIT) return;
    // With firstPress 14 and 3 presses waiting, the new one goes to slot 17 % 16 = 1.
    presses[(firstPress + pressCount) % KEY_PRESS_LIMIT] = key;
    ++pressCount;
}

bool takeKeyPress(Key* key) {
    if (pressCount == 0) return false;
    *key = presses[firstPress];
    firstPress = (firstPress + 1) % KEY_PRESS_LIMIT;
    --pressCount;
    return true;
}

void pushPressesOfNewKeys(unsigned before, unsigned now) {
    // Bits set now and clear before: from W (2) to W and E (6), only E (4) is left. Keys that go
    // down in the same change are queued in Key's order, not the order of touch.
    const unsigned pressed = now & ~before;
    for (int k = 0; k <= static_cast<int>(Key::P); ++k) {
        if ((pressed & (1u << k)) != 0) pushKeyPress(static_cast<Key>(k));
    }
}

void clearKeyPresses() {
    // The old entries stay in the array, but with a count of zero none can be taken.
    firstPress = 0;
    pressCount = 0;
}
