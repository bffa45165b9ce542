// Reading and rewriting display.conf, a small key = value file in the player's config folder.
#include "display_conf.h"

#include "host_files.h"
#include "translate.h"

#include <vector>

namespace {

// Far more than the file ever needs; anything larger is not ours.
constexpr std::size_t MAX_CONF_SIZE = 16 * 1024;
const std::string FULLSCREEN_KEY = "fullscreen";
const std::string COLOURS_KEY = "colours";

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A yes/no value; false when it is neither.
bool readSwitch(const std::string& value, bool* on) {
    if (value == "yes" || value == "true" || value == "on" || value == "1") {
        *on = true;
        return true;
    }
    if (value == "no" || value == "false" || value == "off" || value == "0") {
        *on = false;
        return true;
    }
    return false;
}

// Splits a line into key and value; false for anything not key = value.
bool splitLine(const std::string& line, std::string* key, std::string* value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    *key = trimmed(line.substr(0, eq));
    const std::string rest = line.substr(eq + 1);
    *value = trimmed(rest.substr(0, rest.find('#')));  // a comment may follow
    return !key->empty();
}

bool isBlankOrComment(const std::string& line) {
    const std::string t = trimmed(line);
    return t.empty() || t[0] == '#';
}

// The whole of a small regular file; false for anything else (*missing
// tells when there is nothing at all).
bool readSmallFile(const std::string& path, std::string* text, bool* missing) {
    std::string why;
    const bool ok = readRegularFile(path, MAX_CONF_SIZE, false, *text, why);
    *missing = !ok && why == tr("missing");
    return ok;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string displayConfPath() {
    const std::string folder = hostConfigFolder();
    return folder.empty() ? "" : folder + PATH_SEPARATOR + "display.conf";
}

DisplayConf readDisplayConf(const std::string& path, std::string* warning) {
    DisplayConf conf;
    warning->clear();
    if (path.empty()) return conf;
    std::string text;
    bool missing = false;
    if (!readSmallFile(path, &text, &missing)) {
        if (!missing) *warning = fill(tr("snake3: ignoring %s: not a small readable file"), {path});
        return conf;
    }
    int firstBad = 0;
    int badCount = 0;
    int number = 0;
    for (const std::string& line : linesOf(text)) {
        ++number;
        if (isBlankOrComment(line)) continue;
        std::string key;
        std::string value;
        bool good = splitLine(line, &key, &value);
        if (good && key == "scale") {
            good = value.size() == 1 && value[0] >= '1' && value[0] <= '4';
            if (good) conf.scale = value[0] - '0';
            if (value == "auto" || value == "0") {
                conf.scale = 0;
                good = true;
            }
        } else if (good && key == FULLSCREEN_KEY) {
            good = readSwitch(value, &conf.fullscreen);
        } else if (good && key == "integer-scale") {
            good = readSwitch(value, &conf.integerScale);
        } else if (good && key == COLOURS_KEY) {
            good = value == "classic" || value == "contrast";
            if (good) conf.contrastColours = value == "contrast";
        } else {
            good = false;
        }
        if (!good) {
            if (badCount++ == 0) firstBad = number;
        }
    }
    if (badCount > 0) {
        // TRANSLATORS: the words before each "=" and the values are the file's own: keep them.
        *warning = badCount == 1 ? fill(tr("snake3: %s: ignoring line %s (expected scale = 1 to 4 or auto, fullscreen = "
                                           "yes or no, integer-scale = yes or no, colours = classic or contrast)"),
                                        {path, std::to_string(firstBad)})
                                 // TRANSLATORS: the words before each "=" and the values are the file's own: keep them.
                                 : fill(tr("snake3: %s: ignoring %s lines from line %s (expected scale = 1 to 4 or auto, "
                                           "fullscreen = yes or no, integer-scale = yes or no, colours = classic or "
                                           "contrast)"),
                                        {path, std::to_string(badCount), std::to_string(firstBad)});
    }
    return conf;
}

namespace {

// Writes "key = value" into the file at path in place of the key's first
// line (dropping any later ones), or at its end, keeping every other line.
bool rememberSetting(const std::string& path, const std::string& key, const std::string& value, std::string* error) {
    if (path.empty()) {
        *error = tr("no home folder");
        return false;
    }
    std::string text;
    bool missing = false;
    std::string out;
    bool written = false;
    const std::string setting = key + " = " + value;
    if (readSmallFile(path, &text, &missing)) {
        for (const std::string& line : linesOf(text)) {
            std::string lineKey;
            std::string lineValue;
            if (!isBlankOrComment(line) && splitLine(line, &lineKey, &lineValue) && lineKey == key) {
                if (written) continue;  // one is enough
                out += setting + "\n";
                written = true;
            } else {
                out += line + "\n";
            }
        }
    }
    if (!written) out += setting + "\n";

    std::string unmade;
    hostMakeFolders(hostFolderOf(path), &unmade);
    FileFailure failed;
    if (!hostReplaceFile(path, out, &failed)) {
        *error = path + ": " + failed.why;
        return false;
    }
    return true;
}

}  // namespace

bool rememberFullscreen(const std::string& path, bool fullscreen, std::string* error) {
    return rememberSetting(path, FULLSCREEN_KEY, fullscreen ? "yes" : "no", error);
}

bool rememberColours(const std::string& path, bool contrast, std::string* error) {
    return rememberSetting(path, COLOURS_KEY, contrast ? "contrast" : "classic", error);
}
