// Writing and reading replay files, their check sum and the board's digest.
#include "replay.h"

#include <array>
#include <cmath>
#include <cstring>

#include "../platform/translate.h"
#include "board.h"

namespace {

// An array without a terminator, so sizeof MAGIC is the 4 bytes that are written and compared.
constexpr char MAGIC[4] = {'S', '3', 'R', 'P'};
// The magic, the format and the version's length byte.
constexpr std::size_t LEADING_BYTES = 7;
// The check sum is the file's last field and covers all bytes before it.
constexpr std::size_t CRC_BYTES = 4;
// Each event is one number of at most this many bytes (56 bits).
constexpr std::size_t MAX_EVENT_BYTES = 8;

// ---- Little-endian fields

class Out {
public:
    // Appends to the caller's string, which must outlive this object.
    explicit Out(std::string& s) : s_(s) {}
    void u8(std::uint8_t v) { s_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { bytes(v, 2); }
    void u32(std::uint32_t v) { bytes(v, 4); }
    void i32(std::int32_t v) { bytes(static_cast<std::uint32_t>(v), 4); }
    void u64(std::uint64_t v) { bytes(v, 8); }
    void f64(double v) {
        // Copies the bit pattern, so a chance comes back exactly as it was, with no rounding
        // through text.
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }

private:
    void bytes(std::uint64_t v, int n) {
        // Lowest byte first, whatever the machine's own order: 0x0102 in two bytes becomes 02 01.
        for (int i = 0; i < n; ++i) s_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string& s_;
};

// Reads fields from a byte range; once one is past the end, every read
// yields 0 and ok() is false.
class In {
public:
    // end must not exceed the string's size. pos_ never passes end_, so end_ - pos_ cannot wrap
    // below zero.
    In(const std::string& s, std::size_t end) : s_(s), end_(end) {}
    std::uint8_t u8() { return static_cast<std::uint8_t>(bytes(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(bytes(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(bytes(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() { return bytes(8); }
    double f64() {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    void skip(std::size_t n) {
        // Compares with what is left rather than adding to pos_, which a huge n could overflow.
        if (!ok_ || end_ - pos_ < n) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }

private:
    std::uint64_t bytes(int n) {
        // The failure sticks, so a caller can read a whole run of fields and ask ok() once
        // afterwards.
        if (!ok_ || end_ - pos_ < static_cast<std::size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        // The cast to unsigned char comes first: a negative char would otherwise widen to set all
        // the higher bits of v.
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s_[pos_ + i])) << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    const std::string& s_;
    std::size_t end_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Leaves out the chance, because the speeding and slow foods have their delay step between the
// duration and the chance.
void writeFood(Out& out, const FoodParams& f) {
    out.i32(f.count);
    out.i32(f.score);
    out.u32(f.duration);
}

// The order of these fields is the file's layout: readRules() must read them in the same order and
// widths, and a change here makes existing replays unreadable.
void writeRules(Out& out, const ReplayRules& r) {
    out.u32(r.snakeDelay);
    out.i32(r.snakeLength);
    for (const FoodParams* f : {&r.normal, &r.invincible, &r.poisoned}) {
        writeFood(out, *f);
        out.f64(f->chance);
    }
    for (const DelayFoodParams* f : {&r.speeding, &r.slow}) {
        writeFood(out, *f);
        out.i32(f->delayStep);
        out.f64(f->chance);
    }
    writeFood(out, r.invisible);
    out.f64(r.invisible.chance);
    // One bit for each switch, which must be 0 or 1 as ReplayRules::of() makes them: isMaster and
    // showSpecial set give 1 | 4 = 5.
    out.u8(static_cast<std::uint8_t>(r.isMaster | r.isWallHacker << 1 | r.showSpecial << 2));
    out.u8(r.level);
}

void readFood(In& in, FoodParams& f) {
    f.count = in.i32();
    f.score = in.i32();
    f.duration = in.u32();
}

// False for a switch byte with bits other than the three switches.
bool readRules(In& in, ReplayRules& r) {
    r.snakeDelay = in.u32();
    r.snakeLength = in.i32();
    for (FoodParams* f : {&r.normal, &r.invincible, &r.poisoned}) {
        readFood(in, *f);
        f->chance = in.f64();
    }
    for (DelayFoodParams* f : {&r.speeding, &r.slow}) {
        readFood(in, *f);
        f->delayStep = in.i32();
        f->chance = in.f64();
    }
    readFood(in, r.invisible);
    r.invisible.chance = in.f64();
    const std::uint8_t switches = in.u8();
    r.isMaster = switches & 1;
    r.isWallHacker = (switches >> 1) & 1;
    r.showSpecial = (switches >> 2) & 1;
    r.level = in.u8();
    // A read past the end yields 0 and so passes here; the caller must also check in.ok().
    return switches < 8;
}

// The bounds the level loader keeps (app/settings.h): a replay can only
// hold rules the game can be given.
bool foodInBounds(const FoodParams& f) {
    // The lower bounds are needed because count and score are signed and come from the file as any
    // 32-bit value.
    return f.count >= 0 && f.count <= MAX_FOOD_COUNT && f.score >= 0 && f.score <= MAX_FOOD_SCORE &&
           f.duration <= MAX_EFFECT_DURATION && std::isfinite(f.chance) && f.chance >= 0 && f.chance <= 1;
}

bool delayFoodInBounds(const DelayFoodParams& f) {
    // The test for a negative step must come before the cast, which would turn -1 into a huge
    // number.
    return foodInBounds(f) && f.delayStep >= 0 && static_cast<std::uint32_t>(f.delayStep) <= MAX_SNAKE_DELAY;
}

bool rulesInBounds(const ReplayRules& r) {
    return r.snakeDelay <= MAX_SNAKE_DELAY && r.snakeLength >= 0 && r.snakeLength <= MAX_SNAKE_LENGTH &&
           foodInBounds(r.normal) && foodInBounds(r.invincible) && foodInBounds(r.poisoned) &&
           delayFoodInBounds(r.speeding) && delayFoodInBounds(r.slow) && foodInBounds(r.invisible) &&
           r.level < LEVEL_COUNT;
}

bool sameFood(const FoodParams& a, const FoodParams& b) {
    // Compares the chance bit by bit, as it is stored, so 0.0 and -0.0 count as different.
    return a.count == b.count && a.score == b.score && a.duration == b.duration &&
           std::memcmp(&a.chance, &b.chance, sizeof a.chance) == 0;
}

// Entry i is the CRC remainder of the single byte i, worked out bit by bit, which lets crc32()
// take a whole byte per step.
std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// pattern (marked for the catalogues) with its %s the number of the event
// at index.
std::string eventError(std::uint32_t index, const char* pattern) {
    return fill(tr(pattern), {std::to_string(index + 1)});
}

// Checks the events as a whole: every one well formed and within bounds,
// pauses and resumes in turn, one end and nothing after it.
bool checkEvents(const Replay& replay, std::string& why) {
    // One pass with its own reader, which keeps a reference to replay.events. The step total and
    // the pause state carry over from event to event.
    EventReader reader(replay.events);
    ReplayEvent event;
    std::uint32_t index = 0;
    std::uint64_t steps = 0;
    bool paused = false;
    bool ended = false;
    std::string bad;
    while (reader.next(event, &bad)) {
        if (ended) {
            why = eventError(index, N_("event %s follows the end of the game"));
            return false;
        }
        switch (event.kind) {
        case ReplayEvent::Kind::Steps:
        case ReplayEvent::Kind::LateStep:
        case ReplayEvent::Kind::Turn:
            // A late step's value is a time, so it counts as one step; the others hold step
            // counts. Steps 5, LateStep 12, Turn 3 make 5 + 1 + 3 = 9. The sum cannot overflow: it
            // was within the limit before, and a value has at most 54 bits.
            steps += event.kind == ReplayEvent::Kind::LateStep ? 1 : event.value;
            if (steps > MAX_REPLAY_STEPS) {
                why = fill(tr("more than %s steps"), {std::to_string(MAX_REPLAY_STEPS)});
                return false;
            }
            // Steps and turns are also barred during a pause, like the end of an effect.
            [[fallthrough]];
        case ReplayEvent::Kind::EffectEnd:
            if (paused) {
                why = eventError(index, N_("event %s comes during a pause"));
                return false;
            }
            break;
        case ReplayEvent::Kind::Pause:
        case ReplayEvent::Kind::Resume:
            // A running game accepts Pause and a paused one Resume; the other way round is
            // refused. End is accepted in both states, since a game can be left from its pause.
            if (paused != (event.kind == ReplayEvent::Kind::Resume)) {
                why = eventError(index, paused ? N_("event %s pauses a paused game") : N_("event %s resumes a game not paused"));
                return false;
            }
            paused = !paused;
            break;
        case ReplayEvent::Kind::End: ended = true; break;
        }
        ++index;
        // One event too many is enough to prove the header wrong, so reading stops there and the
        // message then names eventCount + 1.
        if (index > replay.eventCount) break;
    }
    // next() returns false both at the end and at a malformed event; the text in bad tells them
    // apart. It goes before the count, which a malformed event would also upset.
    if (!bad.empty()) {
        why = bad;
        return false;
    }
    if (index != replay.eventCount) {
        why = fill(tr("holds %s events where its header says %s"), {std::to_string(index), std::to_string(replay.eventCount)});
        return false;
    }
    if (!ended) {
        why = tr("has no end of the game");
        return false;
    }
    return true;
}

}  // namespace

ReplayRules ReplayRules::of(const Settings& s) {
    ReplayRules r;
    r.snakeDelay = s.snakeDelay;
    r.snakeLength = s.snakeLength;
    r.normal = s.normal;
    r.invincible = s.invincible;
    r.poisoned = s.poisoned;
    r.speeding = s.speeding;
    r.slow = s.slow;
    r.invisible = s.invisible;
    // Any nonzero switch becomes 1, which the packing into bits and operator== rely on.
    r.isMaster = s.isMaster != 0;
    r.isWallHacker = s.isWallHacker != 0;
    r.showSpecial = s.showSpecial != 0;
    // A difficulty outside the known levels is stored as 0, because the decoder refuses a level of
    // LEVEL_COUNT or more.
    r.level = static_cast<std::uint8_t>(s.difficulty >= 0 && s.difficulty < LEVEL_COUNT ? s.difficulty : 0);
    return r;
}

void ReplayRules::applyTo(Settings& s) const {
    s.snakeDelay = snakeDelay;
    s.snakeLength = snakeLength;
    s.normal = normal;
    s.invincible = invincible;
    s.poisoned = poisoned;
    s.speeding = speeding;
    s.slow = slow;
    s.invisible = invisible;
    s.isMaster = isMaster;
    s.isWallHacker = isWallHacker;
    s.showSpecial = showSpecial;
    s.difficulty = level;
}

bool ReplayRules::operator==(const ReplayRules& o) const {
    // sameFood() sees just the part that all foods share, so the delay steps of speeding and slow
    // are compared separately.
    return snakeDelay == o.snakeDelay && snakeLength == o.snakeLength && sameFood(normal, o.normal) &&
           sameFood(invincible, o.invincible) && sameFood(poisoned, o.poisoned) && sameFood(speeding, o.speeding) &&
           speeding.delayStep == o.speeding.delayStep && sameFood(slow, o.slow) &&
           slow.delayStep == o.slow.delayStep && sameFood(invisible, o.invisible) && isMaster == o.isMaster &&
           isWallHacker == o.isWallHacker && showSpecial == o.showSpecial && level == o.level;
}

std::string encodeReplay(const Replay& replay) {
    std::string bytes;
    bytes.reserve(256 + replay.events.size());
    Out out(bytes);
    bytes.append(MAGIC, sizeof MAGIC);
    out.u16(REPLAY_FORMAT);
    // The cut keeps the length within its one byte and within what decodeReplay() accepts. The
    // version must also be non-empty printable ASCII, or the file cannot be read back.
    const std::string version = replay.gameVersion.substr(0, MAX_GAME_VERSION);
    out.u8(static_cast<std::uint8_t>(version.size()));
    bytes += version;
    writeRules(out, replay.rules);
    out.u32(replay.seed);
    out.u32(replay.sinceLastStep);
    const ReplayOutcome& o = replay.outcome;
    out.i32(o.score);
    out.u32(o.length);
    out.u32(o.steps);
    out.u32(o.duration);
    out.u64(o.board);
    out.u8(static_cast<std::uint8_t>(o.end));
    out.u32(replay.eventCount);
    out.u32(static_cast<std::uint32_t>(replay.events.size()));
    bytes += replay.events;
    // The sum is worked out before its own four bytes are appended, so it covers everything up to
    // here.
    out.u32(crc32(bytes.data(), bytes.size()));
    return bytes;
}

// Checks size and magic, then reads the whole header into a local replay, and judges it
// afterwards: format, lengths, check sum, contents. The caller's replay changes only on success.
bool decodeReplay(const std::string& bytes, Replay& replay, std::string& why) {
    if (bytes.size() > MAX_REPLAY_BYTES) {
        why = fill(tr("too large (%s bytes; a replay has at most %s)"),
                   {std::to_string(bytes.size()), std::to_string(MAX_REPLAY_BYTES)});
        return false;
    }
    if (bytes.size() < sizeof MAGIC || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
        why = bytes.empty() ? tr("empty") : tr("not a replay of this game");
        return false;
    }
    const std::string cut = fill(tr("cut short (%s bytes)"), {std::to_string(bytes.size())});
    if (bytes.size() < LEADING_BYTES + CRC_BYTES) {
        why = cut;
        return false;
    }
    // Stops short of the check sum, so no header field can be read from its bytes.
    In in(bytes, bytes.size() - CRC_BYTES);
    in.skip(sizeof MAGIC);
    const std::uint16_t format = in.u16();
    Replay r;
    const std::uint8_t versionLength = in.u8();
    // The version's place is noted and its bytes skipped; they are copied once the check sum and
    // the length have passed.
    const std::size_t versionAt = in.pos();
    in.skip(versionLength);
    const bool rulesKnown = readRules(in, r.rules);
    r.seed = in.u32();
    r.sinceLastStep = in.u32();
    r.outcome.score = in.i32();
    r.outcome.length = in.u32();
    r.outcome.steps = in.u32();
    r.outcome.duration = in.u32();
    r.outcome.board = in.u64();
    const std::uint8_t end = in.u8();
    r.eventCount = in.u32();
    const std::uint32_t eventBytes = in.u32();
    const std::size_t eventsAt = in.pos();
    // A replay of a later format may be laid out otherwise: say so first.
    if (format > REPLAY_FORMAT) {
        why = fill(tr("made by a later version of the game (replay format %s, this game reads %s)"),
                   {std::to_string(format), std::to_string(REPLAY_FORMAT)});
        return false;
    }
    // With a 5-character version the events start at byte 191, so a file of 300 bytes leaves 300 -
    // 4 - 191 = 105 for them. A header that says 110 means cut short; one that says 100 means 5
    // bytes too many.
    if (!in.ok() || bytes.size() - CRC_BYTES - eventsAt < eventBytes) {
        why = cut;
        return false;
    }
    if (bytes.size() - CRC_BYTES - eventsAt > eventBytes) {
        why = fill(tr("has %s bytes past its end"), {std::to_string(bytes.size() - CRC_BYTES - eventsAt - eventBytes)});
        return false;
    }
    // A second reader over the full size, since the first ends before the check sum. Testing
    // lengths first lets a truncated file be reported as cut short rather than damaged.
    In tail(bytes, bytes.size());
    tail.skip(bytes.size() - CRC_BYTES);
    if (tail.u32() != crc32(bytes.data(), bytes.size() - CRC_BYTES)) {
        why = tr("damaged (its CRC-32 does not match)");
        return false;
    }
    if (format == 0) {
        why = tr("of an unknown replay format 0");
        return false;
    }
    if (versionLength == 0 || versionLength > MAX_GAME_VERSION) {
        why = fill(tr("has a game version of %s characters"), {std::to_string(versionLength)});
        return false;
    }
    r.gameVersion = bytes.substr(versionAt, versionLength);
    for (char c : r.gameVersion) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second.
        if (c < 0x20 || c > 0x7E) {
            why = tr("has a game version that is not plain text");
            return false;
        }
    }
    if (!rulesKnown || !rulesInBounds(r.rules)) {
        why = tr("has rules the game cannot be given");
        return false;
    }
    // Checked as a number before the cast, so that GameEnd holds one of its named values.
    if (end < static_cast<std::uint8_t>(GameEnd::Death) || end > static_cast<std::uint8_t>(GameEnd::BackToMenuFromPause)) {
        why = fill(tr("has an unknown end of the game (%s)"), {std::to_string(end)});
        return false;
    }
    r.outcome.end = static_cast<GameEnd>(end);
    // An event takes at least one byte, so a larger count is impossible and is refused before the
    // events are copied.
    if (r.eventCount > eventBytes) {
        why = fill(tr("says it holds %s events in %s bytes"), {std::to_string(r.eventCount), std::to_string(eventBytes)});
        return false;
    }
    r.events = bytes.substr(eventsAt, eventBytes);
    if (!checkEvents(r, why)) return false;
    replay = std::move(r);
    return true;
}

std::uint32_t crc32(const void* data, std::size_t size) {
    // Built at the first call and kept for later ones.
    static const std::array<std::uint32_t, 256> table = crcTable();
    const auto* p = static_cast<const unsigned char*>(data);
    // Starts with all bits set and inverts the result, as the standard asks; without this, leading
    // zero bytes would not change the sum. Empty data gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint64_t boardDigest() {
    std::uint64_t h = 0xcbf29ce484222325u;
    // Column by column, both wall lines included. The order is part of the digest: changing it
    // would make the boards stored in existing replays no longer match.
    for (int x = WALL_LOW; x <= WALL_HIGH; ++x) {
        for (int y = WALL_LOW; y <= WALL_HIGH; ++y) {
            const std::uint32_t cell = board[x][y];
            // Feeds a cell in as four bytes, lowest first, so the digest does not depend on the
            // machine's byte order.
            for (int k = 0; k < 4; ++k) {
                h ^= (cell >> (8 * k)) & 0xFF;
                h *= 0x100000001b3u;
            }
        }
    }
    return h;
}

// ---- Events

void EventWriter::number(std::uint64_t value) {
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
    // One call must stand for one event, because count_ goes up here.
    while (value >= 0x80) {
        out_->push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out_->push_back(static_cast<char>(value));
    ++count_;
}

void EventWriter::write(const ReplayEvent& e) {
    switch (e.kind) {
    // The value must not be 0 for Steps, since EventReader refuses such an event.
    case ReplayEvent::Kind::Steps: number(e.value << 2); break;
    case ReplayEvent::Kind::LateStep: number(e.value << 2 | 1); break;
    case ReplayEvent::Kind::Turn:
        // The direction, 1 to 8, is stored less one in three bits below the step count. Direction
        // 3 with 5 steps: (5 << 3 | 2) = 42, then 42 << 2 | 2 = 170.
        number((e.value << 3 | static_cast<std::uint64_t>(e.direction - 1)) << 2 | 2);
        break;
    // These four share the low bits 3 and are told apart by the next two, numbered as in the
    // OTHERS table of EventReader::next().
    case ReplayEvent::Kind::EffectEnd: number((e.value << 2 | 0) << 2 | 3); break;
    case ReplayEvent::Kind::Pause: number((e.value << 2 | 1) << 2 | 3); break;
    case ReplayEvent::Kind::Resume: number((e.value << 2 | 2) << 2 | 3); break;
    case ReplayEvent::Kind::End: number((e.value << 2 | 3) << 2 | 3); break;
    }
}

bool EventReader::next(ReplayEvent& event, std::string* why) {
    // A regular end leaves why untouched, which is how a caller knows it from an error.
    if (pos_ >= data_.size()) return false;
    std::uint64_t v = 0;
    std::size_t n = 0;
    for (;;) {
        if (pos_ >= data_.size()) {
            if (why != nullptr) *why = fill(tr("event %s is cut short"), {std::to_string(read_ + 1)});
            return false;
        }
        const auto byte = static_cast<unsigned char>(data_[pos_++]);
        v |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * n);
        ++n;
        if ((byte & 0x80) == 0) {
            // A last byte of 0 adds nothing: 85 00 would mean 5, just as 05 does. Refusing it
            // leaves one encoding for each number.
            if (byte == 0 && n > 1) {
                if (why != nullptr) *why = fill(tr("event %s has a number with needless bytes"), {std::to_string(read_ + 1)});
                return false;
            }
            break;
        }
        // The eighth byte still asks for more. Stopping here keeps the shift at 49 or less, well
        // inside 64 bits.
        if (n == MAX_EVENT_BYTES) {
            if (why != nullptr) *why = fill(tr("event %s has a number longer than %s bytes"),
                                  {std::to_string(read_ + 1), std::to_string(MAX_EVENT_BYTES)});
            return false;
        }
    }
    std::uint64_t arg = v >> 2;
    event = ReplayEvent{};
    switch (v & 3) {
    case 0:
        event.kind = ReplayEvent::Kind::Steps;
        event.value = arg;
        if (arg == 0) {
            if (why != nullptr) *why = fill(tr("event %s has no steps"), {std::to_string(read_ + 1)});
            return false;
        }
        break;
    case 1: event.kind = ReplayEvent::Kind::LateStep; event.value = arg; break;
    case 2:
        event.kind = ReplayEvent::Kind::Turn;
        event.direction = static_cast<int>(arg & 7) + 1;
        event.value = arg >> 3;
        break;
    default: {
        static constexpr ReplayEvent::Kind OTHERS[4] = {ReplayEvent::Kind::EffectEnd, ReplayEvent::Kind::Pause,
                                                         ReplayEvent::Kind::Resume, ReplayEvent::Kind::End};
        event.kind = OTHERS[arg & 3];
        event.value = arg >> 2;
        break;
    }
    }
    // The values of the other kinds are times in milliseconds. Steps and Turn hold step counts,
    // which checkEvents() limits by their sum.
    if (event.kind != ReplayEvent::Kind::Steps && event.kind != ReplayEvent::Kind::Turn &&
        event.value > static_cast<std::uint64_t>(MAX_REPLAY_DURATION)) {
        if (why != nullptr) *why = fill(tr("event %s has a time beyond %s ms"),
                                  {std::to_string(read_ + 1), std::to_string(MAX_REPLAY_DURATION)});
        return false;
    }
    // Counts good events only, so read_ + 1 in the messages above is the number of the faulty one,
    // starting from 1.
    ++read_;
    return true;
}
