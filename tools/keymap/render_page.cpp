#include "tools/keymap/render_page.h"

#include <algorithm>

#include <cstdio>
#include <set>
#include <utility>

#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/render_keyboard.h"

namespace keymap_tool {

namespace {

// One quarter of a key's width in pixels, and the blank around a drawing.
constexpr int kQuarter = 15;
constexpr int kMargin = 4;
// A jog grid's cells are a key and a half wide.
constexpr int kJogCellWidth = 6;
constexpr int kJogCellHeight = 4;

// The same colours for the drawing and the legend, in one place.
constexpr const char* kStyle = R"(:root {
  --none: #f4f4f4; --factory: #c8dcfa; --user: #b5e6a5; --removed: #f5c2c2; --top-layer: #ffd470;
  --new-in-factory: #e2d4f5;
}
body { font-family: "DejaVu Sans", Verdana, sans-serif; margin: 16px; color: #1d1d1d; background: #ffffff; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
h2 { font-size: 16px; margin: 18px 0 6px 0; }
p.about { margin: 0 0 8px 0; font-size: 13px; }
ul.legend { list-style: none; padding: 0; margin: 8px 0; display: flex; flex-wrap: wrap; gap: 6px 18px; font-size: 13px; }
ul.legend li { display: flex; align-items: center; gap: 6px; }
span.swatch { display: inline-block; width: 22px; height: 16px; border: 1px solid #555555; border-radius: 3px; }
svg.board { display: block; max-width: 100%; height: auto; }
.key rect { stroke: #5a5a5a; stroke-width: 1; }
.key text { font-size: 9px; fill: #1d1d1d; }
.key text.label { font-size: 11px; font-weight: bold; }
.key text.cmd { font-family: "DejaVu Sans Mono", monospace; font-size: 11px; }
.src-none rect { fill: var(--none); }
.src-none text.label { fill: #6b6b6b; }
.src-factory rect { fill: var(--factory); }
.src-user rect { fill: var(--user); }
.src-removed rect { fill: var(--removed); stroke-dasharray: 4 3; }
.src-removed text.cmd { text-decoration: line-through; }
.src-top-layer rect { fill: var(--top-layer); }
.src-new-in-factory rect { fill: var(--new-in-factory); stroke-dasharray: 2 2; }
span.src-none { background: var(--none); }
span.src-factory { background: var(--factory); }
span.src-user { background: var(--user); }
span.src-removed { background: var(--removed); border-style: dashed; }
span.src-top-layer { background: var(--top-layer); }
span.src-new-in-factory { background: var(--new-in-factory); border-style: dotted; }
ul.off-board { font-size: 13px; }
ul.off-board li { margin: 2px 0; padding: 1px 6px; border-radius: 3px; width: fit-content; }
li.src-factory { background: var(--factory); }
li.src-user { background: var(--user); }
li.src-removed { background: var(--removed); }
li.src-top-layer { background: var(--top-layer); }
li.src-new-in-factory { background: var(--new-in-factory); }
)";

const char* SourceWord(KeySource source)
{
    switch (source) {
    case KeySource::Factory:
        return "factory";
    case KeySource::User:
        return "user";
    case KeySource::Removed:
        return "removed";
    case KeySource::NewInFactory:
        return "new-in-factory";
    case KeySource::TopLayer:
        return "top-layer";
    default:
        return "none";
    }
}

std::string Hex2(UINT value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string Number(int value) { return std::to_string(value); }

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are those that begin a code
// point: the two bytes C3 A9 count once.
std::size_t CodePoints(const std::string& text)
{
    std::size_t count = 0;
    for (const char ch : text) {
        count += (static_cast<unsigned char>(ch) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return count;
}

// The first count code points of the text.
std::string FirstCodePoints(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size(); ++end) {
        // Stops at the byte that begins code point number count + 1, so the trailing bytes of the
        // last one kept come along. With count 1 and the bytes C3 A9 61, the first raises seen to
        // 1, the second is passed over and the third ends the loop at end 2. A count of 0 gives an
        // empty text; a shorter text comes back whole.
        if ((static_cast<unsigned char>(text[end]) & 0xC0u) != 0x80u && seen++ == count) {
            break;
        }
    }
    return text.substr(0, end);
}

// One line of text on a key, within width pixels, of characters about
// tenths/10 pixels wide: a line up to half as long again is squeezed, a longer one is
// cut with an ellipsis and squeezed; the key's title holds the whole text.
std::string TextLine(const char* cls, int x, int y, const std::string& text, int width, int tenths)
{
    if (text.empty()) {
        return "";
    }
    // On a letter key with 46 pixels of room and tenths 55, fits is 460 / 55 = 8 and squeezed is
    // 12: up to 8 characters stand as they are, 9 to 12 are squeezed, and from 13 on the first 11
    // are kept and the ellipsis makes the twelfth.
    const std::size_t fits = static_cast<std::size_t>(width * 10 / tenths);
    const std::size_t squeezed = fits * 3 / 2;
    const std::size_t length = CodePoints(text);
    std::string shown = text;
    if (length > squeezed) {
        // Cut while the text is still plain and escaped only on output, so the cut cannot fall
        // inside a character reference.
        shown = FirstCodePoints(text, squeezed > 1 ? squeezed - 1 : 0) + "\xE2\x80\xA6";
    }
    std::string line = "<text class=\"" + std::string(cls) + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"";
    // Set only for long lines, as textLength would also stretch a short text to the full width.
    if (length > fits) {
        line += " textLength=\"" + Number(width) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    return line + ">" + EscapeHtml(shown) + "</text>";
}

// "Help 0x0901 Help topics": the owner, the command and its name.
std::string CommandText(const std::string& owner, UINT cmd, const std::string& name)
{
    std::string text = owner.empty() ? "" : owner + " ";
    text += Hex4(cmd);
    return name.empty() ? text : text + " " + name;
}

// The whole text of a key, for its title and the list of keys off the drawing.
std::string Description(const std::string& keyMap, const std::string& key, const DrawnKey& drawn)
{
    switch (drawn.source) {
    case KeySource::Factory:
        return key + ": " + CommandText(drawn.owner, drawn.cmd, drawn.name) + " (factory)";
    case KeySource::User: {
        const std::string instead =
            drawn.replacedCmd != 0 ? ", instead of the factory's " + Hex4(drawn.replacedCmd) : "";
        return key + ": " + CommandText(drawn.owner, drawn.cmd, drawn.name) + " (the user's own" + instead + ")";
    }
    case KeySource::Removed:
        return key + ": nothing (the user removed the factory's " + CommandText(drawn.owner, drawn.cmd, drawn.name) +
               ")";
    case KeySource::NewInFactory:
        return key + ": nothing (new in the factory, not in your copy: the factory's " +
               CommandText(drawn.owner, drawn.cmd, drawn.name) + ")";
    case KeySource::TopLayer: {
        std::string text = key + ": " + drawn.ownerLayer + "'s " + CommandText(drawn.owner, drawn.cmd, drawn.name) +
                           " fires first";
        if (drawn.ownCmd != 0) {
            text += "; " + keyMap + "'s own " + CommandText("", drawn.ownCmd, drawn.ownName) + " never fires";
        }
        return text;
    }
    default:
        return key + ": nothing";
    }
}

// The class and data- attributes of a key, in the documented order.
std::string KeyAttributes(const char* element, const std::string& id, UINT code, UINT modifier,
                          const DrawnKey& drawn)
{
    std::string text = "class=\"" + std::string(element) + " src-" + std::string(SourceWord(drawn.source)) + "\" data-key=\"" +
                       EscapeHtml(id) + "\" data-code=\"" + Hex2(code) + "\" data-modifiers=\"" +
                       CombinationName(modifier) + "\" data-source=\"" + SourceWord(drawn.source) + "\"";
    // An unassigned key has cmd 0; returning here keeps that from being written as a command.
    if (drawn.source == KeySource::None) {
        return text;
    }
    text += " data-command=\"" + Hex4(drawn.cmd) + "\"";
    if (!drawn.name.empty()) {
        text += " data-name=\"" + EscapeHtml(drawn.name) + "\"";
    }
    if (!drawn.owner.empty()) {
        text += " data-owner=\"" + EscapeHtml(drawn.owner) + "\"";
    }
    if (drawn.ownCmd != 0) {
        text += " data-own-command=\"" + Hex4(drawn.ownCmd) + "\"";
    }
    return text;
}

// One key at (x, y) quarters, width by height quarters.
struct KeyPlace {
    std::string id;
    std::string label;
    UINT code;
    int x;
    int y;
    int width;
    int height;
};

std::string KeyElement(const Page& page, UINT modifier, const KeyPlace& place, const DrawnKey& drawn)
{
    // The rectangle starts at 2 and ends 2 short of the key's area, which leaves 4 pixels between
    // neighbours. A letter key is 60 - 4 = 56 wide with 46 for text, so text drawn from x 7 has
    // until 53, 5 pixels inside either edge.
    const int width = place.width * kQuarter - 4;
    const int height = place.height * kQuarter - 4;
    const int room = width - 10;
    std::string out = "<g " + KeyAttributes("key", place.id, place.code, modifier, drawn) + " transform=\"translate(" +
                      Number(kMargin + place.x * kQuarter) + "," + Number(kMargin + place.y * kQuarter) + ")\">";
    // The name comes from the code and the combination, so keys that share a code, such as the two
    // Enter keys, get the same title; data-key tells them apart.
    const std::string key = KeyName(page.family, modifier, place.code);
    out += "<title>" + EscapeHtml(Description(page.keyMap, key, drawn)) + "</title>";
    out += "<rect x=\"2\" y=\"2\" width=\"" + Number(width) + "\" height=\"" + Number(height) + "\" rx=\"5\"/>";
    // The last argument is the assumed character width for the font size that kStyle gives the
    // class: 7.2 pixels for the bold 11px label, 6.6 for the 11px monospace command, 5.5 for the
    // 9px lines. Change a font size and its number here together.
    out += TextLine("label", 7, 16, place.label, room, 72);
    if (drawn.source != KeySource::None) {
        out += TextLine("cmd", 7, 31, Hex4(drawn.cmd), room, 66);
        out += TextLine("name", 7, 43, drawn.name, room, 55);
        out += TextLine("owner", 7, 55, drawn.owner, room, 55);
    }
    return out + "</g>\n";
}

const DrawnKey& DrawnKeyOf(const Board& board, UINT code)
{
    // Shared by every lookup that finds nothing; its default source is None, so a code without an
    // entry is drawn as unassigned. Otherwise the returned reference points into the board, which
    // has to outlive its use.
    static const DrawnKey kNothing;
    const auto found = board.keys.find(code);
    return found == board.keys.end() ? kNothing : found->second;
}

std::string SvgOpen(int widthQuarters, int heightQuarters, const std::string& label)
{
    // The margin counts on both sides: the keyboard's 90 by 26 quarters give 90 * 15 + 8 = 1358 by
    // 398 pixels. The viewBox has the same numbers, so one drawing unit is one pixel until
    // max-width shrinks the drawing on a narrow page.
    const std::string width = Number(widthQuarters * kQuarter + 2 * kMargin);
    const std::string height = Number(heightQuarters * kQuarter + 2 * kMargin);
    return "<svg class=\"board\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + width + " " + height +
           "\" width=\"" + width + "\" height=\"" + height + "\" role=\"img\" aria-label=\"" + EscapeHtml(label) +
           "\">\n";
}

// The keys that the board assigns but the keyboard lacks, as a list.
std::string OffBoardList(const Page& page, const Board& board)
{
    std::set<UINT> drawn;
    for (const PhysicalKey& key : FullSizeKeyboard()) {
        drawn.insert(key.code);
    }
    std::string items;
    // Goes through the map in ascending order of code, so the list comes out the same each time. A
    // code that some physical key reports counts as drawn, and entries whose source is None are
    // passed over.
    for (const auto& [code, key] : board.keys) {
        if (drawn.count(code) != 0 || key.source == KeySource::None) {
            continue;
        }
        const std::string name = KeyName(page.family, board.modifier, code);
        items += "<li " + KeyAttributes("off-board-key", name, code, board.modifier, key) + ">" +
                 EscapeHtml(Description(page.keyMap, name, key)) + "</li>\n";
    }
    return items.empty() ? "" : "<p class=\"about\">Keys that this keyboard lacks:</p>\n<ul class=\"off-board\">\n" + items + "</ul>\n";
}

std::string KeyboardDrawing(const Page& page, const Board& board)
{
    std::string out = SvgOpen(kKeyboardWidth, kKeyboardHeight, page.keyMap + ", " + CombinationName(board.modifier));
    for (const PhysicalKey& key : FullSizeKeyboard()) {
        const KeyPlace place{PhysicalKeyId(key), key.label, key.code, key.x, key.y, key.width, key.height};
        out += KeyElement(page, board.modifier, place, DrawnKeyOf(board, key.code));
    }
    return out + "</svg>\n" + OffBoardList(page, board);
}

std::string JogDrawing(const Page& page, const Board& board)
{
    // Codes assigned only in other key maps join the grid as well and are drawn as unassigned,
    // since DrawnKeyOf finds no entry for them here. The grid takes in every assigned code, so
    // unlike the keyboard a jog board needs no list of left-over keys.
    std::vector<UINT> assigned = board.otherJogCodes;
    for (const auto& [code, key] : board.keys) {
        assigned.push_back(code);
    }
    const std::vector<UINT> codes = JogGridCodes(assigned);
    // Rounded up: 32 codes give 39 / 8 = 4 rows, 33 give 40 / 8 = 5.
    const int rows = static_cast<int>((codes.size() + kJogGridColumns - 1) / kJogGridColumns);
    std::string out = SvgOpen(kJogGridColumns * kJogCellWidth, rows * kJogCellHeight,
                              page.keyMap + ", " + CombinationName(board.modifier));
    for (std::size_t at = 0; at < codes.size(); ++at) {
        const int column = static_cast<int>(at % kJogGridColumns);
        const int row = static_cast<int>(at / kJogGridColumns);
        // Made without the modifier, so a code keeps the same data-key on every board; the
        // combination is in data-modifiers.
        const std::string name = JogKeyName(KeyChord{codes[at]});
        const KeyPlace place{name, name, codes[at], column * kJogCellWidth, row * kJogCellHeight,
                             kJogCellWidth, kJogCellHeight};
        out += KeyElement(page, board.modifier, place, DrawnKeyOf(board, codes[at]));
    }
    return out + "</svg>\n";
}

std::string LegendItem(const char* source, const std::string& text)
{
    return "<li><span class=\"swatch src-" + std::string(source) + "\"></span>" + text + "</li>\n";
}

std::string Legend(const Page& page)
{
    std::string out = "<ul class=\"legend\">\n";
    out += LegendItem("factory", "factory: the factory&#39;s assignment");
    out += LegendItem("user", "yours: the user&#39;s own assignment, also where it replaces the factory&#39;s");
    out += LegendItem("removed", "removed: a factory key the user took away; it fires nothing");
    // Told only where it occurs: most users' lists follow the factory's.
    const bool newInFactory = std::any_of(page.boards.begin(), page.boards.end(), [](const Board& board) {
        return std::any_of(board.keys.begin(), board.keys.end(),
                           [](const auto& key) { return key.second.source == KeySource::NewInFactory; });
    });
    if (newInFactory) {
        out += LegendItem("new-in-factory", "new in the factory, not in your copy: your own list of this combination "
                                            "was copied before the factory had the key; it fires nothing");
    }
    if (!page.layer) {
        out += LegendItem("top-layer", "top layer first: the top layer takes the key in every module; shown with "
                                       "the module whose command it fires");
    }
    out += LegendItem("none", "nothing assigned");
    return out + "</ul>\n";
}

// Ends after the head element; the caller opens the body and closes both body and html. The title
// is escaped, while the style goes in as it is, because HTML does not resolve character references
// inside a style element.
std::string PageHead(const std::string& title)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtml(title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n";
}

}  // namespace

std::string PageHtml(const Page& page)
{
    const bool jog = page.family == Family::Jog;
    std::string out = PageHead(page.keyMap + (jog ? ": jog keys" : ": keyboard shortcuts"));
    out += "<body data-keymap=\"" + EscapeHtml(page.keyMap) + "\" data-family=\"" + FamilyWord(page.family) + "\">\n";
    out += "<h1>" + EscapeHtml(page.keyMap) + "</h1>\n";
    std::string about = jog ? "The jog controller&#39;s keys of the key map " : "The keyboard shortcuts of the key map ";
    about += "&#8220;" + EscapeHtml(page.keyMap) + "&#8221; (title &#8220;" + EscapeHtml(page.title) + "&#8221;)";
    about += page.layer ? ", a layer: each key names the module whose command it fires."
                        : ", as the key mapper loads them, with what the top layer takes first.";
    out += "<p class=\"about\">" + about + " Point at a key for the whole text.</p>\n";
    out += Legend(page);
    for (const Board& board : page.boards) {
        out += "<section class=\"board\" data-modifiers=\"" + CombinationName(board.modifier) + "\">\n";
        out += "<h2>" + CombinationName(board.modifier) + "</h2>\n";
        out += jog ? JogDrawing(page, board) : KeyboardDrawing(page, board);
        out += "</section>\n";
    }
    return out + "</body>\n</html>\n";
}

std::string IndexHtml(const std::vector<IndexEntry>& entries, Family family)
{
    const bool jog = family == Family::Jog;
    std::string out = PageHead(jog ? "Jog key maps" : "Keyboard key maps");
    out += "<body data-family=\"" + std::string(FamilyWord(family)) + "\">\n";
    out += std::string("<h1>") + (jog ? "Jog key maps" : "Keyboard key maps") + "</h1>\n<ul class=\"index\">\n";
    for (const IndexEntry& entry : entries) {
        std::string href;
        // Encodes byte by byte, so a space becomes %20 and the two bytes C3 A9 become %C3%A9. What
        // remains has no special meaning in HTML, hence no EscapeHtml for href.
        for (const char ch : entry.file) {
            const auto byte = static_cast<unsigned char>(ch);
            const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                               (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '_' || byte == '.';
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            href += plain ? std::string(1, ch) : std::string(escaped);
        }
        out += "<li><a href=\"" + href + "\">" + EscapeHtml(entry.keyMap) + "</a> (title &#8220;" +
               EscapeHtml(entry.title) + "&#8221;)</li>\n";
    }
    return out + "</ul>\n</body>\n</html>\n";
}

std::string PageFileName(Family family, const std::string& keyMap)
{
    std::string name = std::string(FamilyWord(family)) + "-";
    for (const char ch : keyMap) {
        const auto byte = static_cast<unsigned char>(ch);
        // Letters beyond ASCII stay: every system's file names hold them.
        const bool kept = byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '_' || byte == '.';
        name += kept ? ch : '_';
    }
    return name + ".html";
}

std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // A single pass over bytes is enough: the five characters are ASCII, which never occurs inside
    // a multi-byte UTF-8 sequence, and the ampersands added are not looked at again. A second call
    // on the result would escape them, so each text has to pass through once.
    for (const char ch : text) {
        switch (ch) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

}  // namespace keymap_tool
