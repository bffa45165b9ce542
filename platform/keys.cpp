// Which physical keys count as which game key: the letters, the arrows and the keypad.
#include "keys.h"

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
