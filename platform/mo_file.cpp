// The .mo reader of the systems without the C library's gettext (Windows, the web), tested on every system.
#include "mo_file.h"

#include <cstdint>
#include <utility>

namespace {

constexpr std::uint32_t MAGIC = 0x950412DEu;
constexpr std::uint32_t MAGIC_SWAPPED = 0xDE120495u;
constexpr std::size_t HEADER_SIZE = 28;

class Bytes {
public:
    Bytes(const std::string& bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    // The 32-bit word at offset; false when it does not lie in the file.
    bool word(std::uint64_t offset, std::uint32_t* value) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int at = swapped_ ? i : 3 - i;
            v = (v << 8) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(offset) + at]);
        }
        *value = v;
        return true;
    }

    // Entry index of the table at table: a text of length bytes and its
    // NUL, all in the file.
    bool text(std::uint64_t table, std::uint32_t index, std::string* out) const {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        const std::uint64_t entry = table + std::uint64_t{index} * 8;
        if (!word(entry, &length) || !word(entry + 4, &offset)) return false;
        const std::uint64_t end = std::uint64_t{offset} + length;
        if (end >= bytes_.size() || bytes_[static_cast<std::size_t>(end)] != '\0') return false;
        out->assign(bytes_, offset, length);
        return true;
    }

private:
    const std::string& bytes_;
    bool swapped_;
};

}  // namespace

bool readMoFile(const std::string& bytes, std::unordered_map<std::string, std::string>* messages, std::string* error) {
    messages->clear();
    if (bytes.size() < HEADER_SIZE) {
        *error = "too short for a catalogue";
        return false;
    }
    std::uint32_t magic = 0;
    Bytes plain(bytes, false);
    plain.word(0, &magic);
    if (magic != MAGIC && magic != MAGIC_SWAPPED) {
        *error = "not a catalogue (wrong magic number)";
        return false;
    }
    const Bytes file(bytes, magic == MAGIC_SWAPPED);
    std::uint32_t revision = 0;
    std::uint32_t count = 0;
    std::uint32_t originals = 0;
    std::uint32_t translations = 0;
    file.word(4, &revision);
    file.word(8, &count);
    file.word(12, &originals);
    file.word(16, &translations);
    if ((revision >> 16) > 1) {
        *error = "an unknown revision of the format";
        return false;
    }
    // Each entry takes 8 bytes in each table: a count the file cannot hold
    // is refused before anything is read.
    if (std::uint64_t{count} * 8 > bytes.size()) {
        *error = "more messages than the file can hold";
        return false;
    }
    std::unordered_map<std::string, std::string> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string english;
        std::string translated;
        if (!file.text(originals, i, &english) || !file.text(translations, i, &translated)) {
            *error = "message " + std::to_string(i) + " lies outside the file";
            return false;
        }
        // Plural forms follow their first one after a NUL.
        english.resize(english.find('\0') == std::string::npos ? english.size() : english.find('\0'));
        translated.resize(translated.find('\0') == std::string::npos ? translated.size() : translated.find('\0'));
        if (english.empty() || translated.empty()) continue;
        read[english] = translated;
    }
    *messages = std::move(read);
    return true;
}
