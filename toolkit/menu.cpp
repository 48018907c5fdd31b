#include "toolkit/menu.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "toolkit/machine/dos_routines.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/memory_map.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;
namespace m = toolkit::machine;

namespace {

constexpr int kBarColumns = 80;
constexpr int kMaxItems = MenuTable<std::string>::kItems - 1;  // items 1..20
// The widest pull-down that fits: border in column 1 at the least, right
// border in column 80.
constexpr int kMaxWidth = kBarColumns - 4;
constexpr int16_t kShadowAttribute = 8;

// Key codes as the menu loop sees them: characters as their code,
// extended keys as -scan.
constexpr int kEnter = 13, kTab = 9, kEsc = 27;
constexpr int kUp = -72, kDown = -80, kLeft = -75, kRight = -77, kHome = -71, kEnd = -79, kDel = -83, kF1 = -59;

int menuCount(const MenuTables& t) { return t.menuCount(); }

const std::string& itemText(const MenuTables& t, int item, int menu) { return t.MenuText(item, menu); }

int hotPosition(const MenuTables& t, int item, int menu) { return (uint16_t(t.MenuItemCode(item, menu)) >> 8) & 0xFF; }

int lowByte(const MenuTables& t, int item, int menu) { return uint16_t(t.MenuItemCode(item, menu)) & 0xFF; }

bool isSeparator(const MenuTables& t, int item, int menu) { return itemText(t, item, menu) == "-"; }

bool isDisabled(const MenuTables& t, int item, int menu) { return lowByte(t, item, menu) != 0; }

int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The hot letter of an item or title, made upper case; 0 when its position
// lies outside the text.
int hotLetter(const MenuTables& t, int item, int menu) {
    const std::string& text = itemText(t, item, menu);
    const int p = hotPosition(t, item, menu);
    if (p >= int(text.size())) return 0;
    return upper(uint8_t(text[std::size_t(p)]));
}

int titleLength(const MenuTables& t, int menu) { return int(itemText(t, 0, menu).size()); }

// T(menu): the column before the title's first character.
int titleStart(const MenuTables& t, int menu) {
    int c = 3;
    for (int k = 0; k < menu; ++k) c += titleLength(t, k) + 2 + lowByte(t, 0, k + 1);
    return c;
}

// The title whose zone contains the column, or -1.
int titleAt(const MenuTables& t, int column) {
    int c = 3;
    for (int k = 0; k < menuCount(t); ++k) {
        const int len = titleLength(t, k);
        if (column >= c && column <= c + len + 1) return k;
        if (k + 1 < menuCount(t)) c += len + 2 + lowByte(t, 0, k + 1);
    }
    return -1;
}

// Attributes of a piece of row; the piece that lies past column 80 is left out.
void paintRow(ToolkitState& tk, int row, int first, int last, int attribute) {
    first = std::max(first, 1);
    last = std::min(last, kBarColumns);
    if (first > last) return;
    m::SetRectAttribute(tk.Low, int16_t(row), int16_t(first), int16_t(row), int16_t(last), int16_t(attribute));
}

int16_t menuAttribute(const ToolkitState& tk, int k) { return tk.Colours.MenuAttributes[std::size_t(k)]; }

void cursorOff(ToolkitState& tk) { tk.Rt.console.setCursorVisible(false); }

// A title on the bar in bar-selection colours, or back to normal.
void paintTitle(ToolkitState& tk, const MenuTables& t, int menu, int zoneAttribute, int hotAttribute) {
    const int T = titleStart(t, menu);
    paintRow(tk, 1, T, T + titleLength(t, menu) + 1, zoneAttribute);
    if (hotLetter(t, 0, menu) != 0) {
        const int c = T + hotPosition(t, 0, menu) + 1;
        paintRow(tk, 1, c, c, hotAttribute);
    }
}

void paintHotLetters(ToolkitState& tk, const MenuTables& t) {
    for (int k = 0; k < menuCount(t); ++k) {
        if (hotLetter(t, 0, k) == 0) continue;
        const int c = titleStart(t, k) + hotPosition(t, 0, k) + 1;
        paintRow(tk, 1, c, c, menuAttribute(tk, 3));
    }
}

// The key as the menus read it: one character as its code (made upper
// case when asked), two characters as -scan.
int keyCode(const std::string& key, bool upperCase) {
    if (key.size() >= 2) return -int(uint8_t(key[1]));
    const int c = uint8_t(key.back());
    return upperCase ? upper(c) : c;
}

// ---- the open pull-down -------------------------------------------------

struct PullDown {
    ToolkitState& tk;
    const MenuTables& t;
    int menu = 0;
    int item = 1;
    int shown = 0;  // the item drawn highlighted, 0 for none
    bool titleOpen = false;

    MenuEngineState& e() { return tk.MenuEngine; }
    int N() const { return tk.MenuEngine.ItemCount; }
    int L() const { return tk.MenuEngine.Left; }
    int R() const { return tk.MenuEngine.Right; }
    int W() const { return tk.MenuEngine.Width; }

    // The saved area: box and shadow.
    int saveRight() const { return std::min(R() + 3, kBarColumns); }

    void restoreUnder() {
        if (N() == 0) return;
        m::HideMouse(tk.Low);
        m::RestoreRect(tk.Low, 2, int16_t(L() - 1), int16_t(N() + 4), int16_t(saveRight()),
                       memory::kMenuSaveSegment, 0);
        m::ShowMouse(tk.Low);
    }

    void restoreBarRow() {
        m::HideMouse(tk.Low);
        m::RestoreRect(tk.Low, 1, 1, 1, kBarColumns, memory::kMenuBarSegment, 0);
        m::ShowMouse(tk.Low);
    }

    int itemAttribute(int i) const { return menuAttribute(tk, isDisabled(t, i, menu) ? 1 : 0); }

    void paintHot(int i, int attribute) {
        if (isDisabled(t, i, menu) || isSeparator(t, i, menu) || hotLetter(t, i, menu) == 0) return;
        const int p = hotPosition(t, i, menu);
        if (p >= W()) return;
        const int c = L() + p + 1;
        paintRow(tk, i + 2, c, c, attribute);
    }

    void open(int newMenu) {
        auto& st = e();
        // Close what is open: the area under the pull-down, and the title.
        restoreUnder();
        if (titleOpen) {
            if (tk.Profile.MenuSavesBarRow && st.BarRowSaved) {
                restoreBarRow();
            } else {
                m::HideMouse(tk.Low);
                paintRow(tk, 1, st.BarColumn, st.BarColumn + titleLength(t, menu) + 1, menuAttribute(tk, 0));
                m::ShowMouse(tk.Low);
            }
        }
        menu = newMenu;
        shown = 0;

        int left = titleStart(t, menu);
        st.BarColumn = int16_t(left);
        const int titleEnd = left + titleLength(t, menu) + 1;
        m::HideMouse(tk.Low);
        const std::size_t slot = std::min<std::size_t>(std::size_t(menu + 1), tk.Colours.UiColour.size() - 1);
        paintRow(tk, 1, left, titleEnd, UiColourOf(tk, int(slot)));
        m::ShowMouse(tk.Low);
        titleOpen = true;

        int n = 0, w = 0;
        while (n < kMaxItems && !itemText(t, n + 1, menu).empty()) {
            ++n;
            w = std::max(w, int(itemText(t, n, menu).size()));
        }
        w = std::min(w, kMaxWidth);
        if (left + w + 2 > kBarColumns) left = kBarColumns - 2 - w;
        st.ItemCount = int16_t(n);
        st.Width = int16_t(w);
        st.Left = int16_t(left);
        st.Right = int16_t(left + w + 1);
        if (n == 0) return;

        const int a0 = menuAttribute(tk, 0);
        m::SaveRect(tk.Low, 2, int16_t(L() - 1), int16_t(n + 4), int16_t(saveRight()), memory::kMenuSaveSegment, 0);
        m::HideMouse(tk.Low);
        m::ClearRect(tk.Low, 2, int16_t(L() - 1), int16_t(n + 3), int16_t(R() + 1), int16_t(a0));
        m::DrawBoxFrame(tk.Low, 2, int16_t(L() - 1), int16_t(n + 3), int16_t(R() + 1), 1, int16_t(a0));
        // The joints under the title zone, where they lie on the box's top edge.
        for (int c : {int(st.BarColumn), titleEnd}) {
            if (c >= L() - 1 && c <= R() + 1) m::PrintAtRowCol(tk.Low, std::string("┴"_cp), 2, int16_t(c), int16_t(a0));
        }
        for (int i = 1; i <= n; ++i) {
            if (isSeparator(t, i, menu)) {
                std::string line(std::string("├"_cp));
                line += std::string(std::size_t(w + 2), char(196));
                line += "┤"_cp;
                m::PrintAtRowCol(tk.Low, line, int16_t(i + 2), int16_t(L() - 1), int16_t(a0));
                continue;
            }
            m::PrintAtRowCol(tk.Low, itemText(t, i, menu).substr(0, std::size_t(w)), int16_t(i + 2), int16_t(L() + 1),
                             int16_t(itemAttribute(i)));
            paintHot(i, menuAttribute(tk, 3));
        }
        m::ShowMouse(tk.Low);
        // The shadow: attributes only, the characters stay.
        if (L() + w + 4 <= kBarColumns) {
            for (int r = 3; r <= n + 4; ++r) paintRow(tk, r, R() + 2, R() + 3, kShadowAttribute);
        }
        paintRow(tk, n + 4, L() + 1, R() + 1, kShadowAttribute);
    }

    void highlight() {
        if (N() > 0) {
            m::HideMouse(tk.Low);
            if (shown >= 1 && shown <= N()) {
                paintRow(tk, shown + 2, L(), R(), itemAttribute(shown));
                paintHot(shown, menuAttribute(tk, 3));
            }
            paintRow(tk, item + 2, L(), R(), menuAttribute(tk, 2));
            if (!isDisabled(t, item, menu)) {
                paintHot(item, menuAttribute(tk, 4));
                const std::string& help = t.MenuHelpLine(item, menu);
                if (!help.empty())
                    m::PrintAtRowCol(tk.Low, help.substr(0, kBarColumns), 25, 1, menuAttribute(tk, 0));
            }
            m::ShowMouse(tk.Low);
            shown = item;
        }
        tk.Rt.console.locate(std::clamp(item + 2, 1, 25), std::clamp(L() + 1, 1, kBarColumns));
    }

    // Items to go to by Up and Down, skipping one separator.
    int above(int i) const {
        auto prev = [&](int k) { return k - 1 < 1 ? N() : k - 1; };
        int k = prev(i);
        if (isSeparator(t, k, menu)) k = prev(k);
        return k;
    }
    int below(int i) const {
        auto next = [&](int k) { return k + 1 > N() ? 1 : k + 1; };
        int k = next(i);
        if (isSeparator(t, k, menu)) k = next(k);
        return k;
    }

    // The next enabled item after the current one whose hot letter is c,
    // wrapping to item 1; 0 when there is none.
    int findHot(int c) const {
        for (int step = 1; step <= N(); ++step) {
            const int k = (item - 1 + step) % N() + 1;
            if (!isDisabled(t, k, menu) && !isSeparator(t, k, menu) && hotLetter(t, k, menu) == c) return k;
        }
        return 0;
    }

    bool overItem(int row, int col) const { return N() > 0 && row - 2 >= 1 && row - 2 <= N() && col >= L() && col <= R(); }

    // One look at the mouse; may set the key to Enter or drop it.
    void mousePass(std::string& key) {
        auto& st = e();
        int16_t status = 0, count = 0, x = 0, y = 0;
        m::GetMousePressInfo(tk.Low, 1, status, count, x, y);
        tk.Mouse.MouseButtons = status;
        if (count == 0) {
            int16_t buttons = 0;
            m::GetMouseState(tk.Low, x, y, buttons);
            tk.Mouse.MouseButtons = buttons;
            if (tk.device().MouseMenuMode == 1 && (buttons & 1) != 0) count = 1;
        }
        const int cell = std::max<int>(tk.Mouse.MouseCellHeight, 1);
        const int row = y / cell + 1;
        const int col = x / 8 + 1;
        const bool moved = row != st.LastMouseRow || col != st.LastMouseColumn || count != 0;
        st.LastMouseRow = int16_t(row);
        st.LastMouseColumn = int16_t(col);
        tk.Mouse.MouseRow = int16_t(row);
        tk.Mouse.MouseColumn = int16_t(col);
        const int buttons = tk.Mouse.MouseButtons;

        if (buttons == 1 && moved) {
            st.Dragging = true;
            if (overItem(row, col)) {
                if (isSeparator(t, row - 2, menu)) {
                    st.Dragging = false;
                } else if (item != row - 2) {
                    item = row - 2;
                    highlight();
                }
            } else if (row == 1) {
                const int k = titleAt(t, col);
                if (k >= 0 && k != menu) {
                    open(k);
                    item = 1;
                    highlight();
                }
            }
        } else if ((buttons & 2) != 0) {
            key.clear();
        }
        if (buttons == 0 && st.Dragging) {
            st.Dragging = false;
            if (overItem(row, col)) {
                key = "\r";
            } else if (row == 1) {
                if (N() == 0) key = "\r";
                else highlight();
            } else {
                key.clear();
            }
        }
    }
};

}  // namespace

// ---- the bar --------------------------------------------------------------

void DrawMenuBar(ToolkitState& tk, const MenuTables& tables) {
    const int menus = menuCount(tables);
    std::string codes(std::size_t(menus), '\0');
    std::string bar(kBarColumns, ' ');
    int c = 4;
    for (int k = 0; k < menus; ++k) {
        const int letter = hotLetter(tables, 0, k);
        int p = 0;
        if (letter != 0 && letter != ' ') {
            const char* hit = std::strchr(kMenuAltTable, letter);
            if (hit != nullptr && *hit != '\0') p = int(hit - kMenuAltTable) + 1;
        }
        if (p != 0 && p <= 15) p += 119;
        codes[std::size_t(k)] = char(p);
        const std::string& title = itemText(tables, 0, k);
        for (std::size_t i = 0; i < title.size() && c - 1 + int(i) < kBarColumns; ++i)
            bar[std::size_t(c - 1) + i] = title[i];
        if (k + 1 < menus) c += int(title.size()) + 2 + lowByte(tables, 0, k + 1);
    }
    tk.MenuEngine.MenuAltScanCodes = codes;
    m::HideMouse(tk.Low);
    m::PrintAtRowCol(tk.Low, bar, 1, 1, menuAttribute(tk, 0));
    if (tk.Profile.PlaneIndicatorOnBar) ShowPlaneIndicator(tk);
    m::ShowMouse(tk.Low);
}

void ShowPlaneIndicator(ToolkitState& tk) {
    const EditionLimits& limits = tk.Planes.Limits;
    const int plane = limits.CurrentPlane;
    int16_t attribute = 15;
    if (!tk.monochrome()) attribute = plane % 2 != 0 ? int16_t(23) : int16_t(PaletteColour(tk, 1) + 112);
    if (plane >= 1 && plane < int(tk.Planes.Options.size())) {
        const std::string& symbol = tk.Planes.Options[std::size_t(plane)].QuantitySymbol;
        m::PrintAtRowCol(tk.Low, symbol.substr(0, 2), 1, 79, attribute);
    }
    if (limits.PlaneCount > 1 && plane >= 1 && plane < int(tk.Planes.DataSets.size())) {
        const std::string& name = tk.Planes.DataSets[std::size_t(plane)].PlaneName;
        m::PrintAtRowCol(tk.Low, name.substr(0, kBarColumns), 1, 1, attribute);
    }
}

// ---- activation from the main loop ----------------------------------------

int16_t CheckMenuBarActivation(ToolkitState& tk, std::string& key, const MenuTables& tables) {
    auto& st = tk.MenuEngine;
    const int menus = menuCount(tables);
    int result = -1;

    // Alt plus a title's hot letter.
    if (key.size() == 2 && key[1] != '\0') {
        const std::size_t p = st.MenuAltScanCodes.find(key[1]);
        if (p != std::string::npos && int(p) < menus) result = int(p);
    }

    // A left press on the bar.
    int16_t status = 0, count = 0, x = 0, y = 0;
    m::GetMousePressInfo(tk.Low, 1, status, count, x, y);
    tk.Mouse.MouseButtons = status;
    if ((status & 1) != 0 && y / 8 + 1 == 1) {
        const int k = titleAt(tables, x / 8 + 1);
        if (k >= 0) result = k;
    }

    // The Alt key alone.
    if (result < 0) {
        const bool alt = m::IsAltKeyDown(tk.Low) != 0;
        if (alt) {
            if (!st.AltWasDown) {
                st.AltWasDown = true;
                st.KeyWhileAlt = false;
                if (!st.BarSelectionMode) {
                    m::HideMouse(tk.Low);
                    paintHotLetters(tk, tables);
                    m::ShowMouse(tk.Low);
                }
                cursorOff(tk);
            }
            if (!key.empty()) st.KeyWhileAlt = true;
        } else if (st.AltWasDown) {
            st.AltWasDown = false;
            const bool waiting = m::CountKeysWaiting(tk.Low) > 0;
            if (!key.empty() || st.BarSelectionMode || waiting || st.KeyWhileAlt) {
                st.BarSelectionMode = false;
                DrawMenuBar(tk, tables);
                if (key.empty() && !waiting) key = std::string(1, char(kEsc));
            } else if (menus > 0) {
                st.BarSelectionMode = true;
                st.HighlightedTitle = 0;
                m::HideMouse(tk.Low);
                paintTitle(tk, tables, 0, menuAttribute(tk, 2), menuAttribute(tk, 4));
                m::ShowMouse(tk.Low);
            }
            st.KeyWhileAlt = false;
        }
    }

    // Bar-selection mode: the highlighted title and the keys that move it.
    if (result < 0 && st.BarSelectionMode && !key.empty() && menus > 0) {
        const int code = keyCode(key, true);
        auto leave = [&] {
            st.BarSelectionMode = false;
            DrawMenuBar(tk, tables);
        };
        if (code == kEnter || code == kUp || code == kDown) {
            result = std::clamp<int>(st.HighlightedTitle, 0, menus - 1);
            key.clear();
        } else if ((code == kTab && tk.Profile.MenuTabAndF3) || code == kEsc || code == kDel) {
            leave();
        } else if (code >= 32 && code <= 255) {
            for (int k = 0; k < menus && result < 0; ++k)
                if (hotLetter(tables, 0, k) == code) result = k;
            if (result < 0) leave();
        } else if (code == kLeft || code == kRight) {
            const int old = std::clamp<int>(st.HighlightedTitle, 0, menus - 1);
            const int now = code == kLeft ? (old + menus - 1) % menus : (old + 1) % menus;
            m::HideMouse(tk.Low);
            paintTitle(tk, tables, old, menuAttribute(tk, 0), menuAttribute(tk, 3));
            paintTitle(tk, tables, now, menuAttribute(tk, 2), menuAttribute(tk, 4));
            m::ShowMouse(tk.Low);
            st.HighlightedTitle = int16_t(now);
            key.clear();
        }
    }

    if (result >= 0) {
        st.BarSelectionMode = false;
        DrawMenuBar(tk, tables);
    }
    return int16_t(result);
}

// ---- the pull-down ----------------------------------------------------------

void RunPullDownMenu(ToolkitState& tk, const MenuTables& tables, int16_t& menu, int16_t& item, std::string& key) {
    auto& st = tk.MenuEngine;
    const int menus = menuCount(tables);
    if (menus <= 0) return;  // nothing to choose from
    m::LowLevelLibrary& lib = tk.Low;

    cursorOff(tk);
    st.ItemCount = 0;
    st.Width = 0;
    st.BarColumn = 0;
    st.Dragging = false;
    st.ChooseAtOnce = false;
    tk.Mouse.MouseButtons = 0;
    if (tk.Profile.MenuSavesBarRow) {
        if (!st.BarRowSaved) {
            m::SaveRect(lib, 1, 1, 1, kBarColumns, memory::kMenuBarSegment, 0);
            st.BarRowSaved = true;
        } else {
            m::HideMouse(lib);
            m::RestoreRect(lib, 1, 1, 1, kBarColumns, memory::kMenuBarSegment, 0);
            m::ShowMouse(lib);
        }
    } else {
        DrawMenuBar(tk, tables);
    }
    int16_t mode = 0, page = 0, pageSize = 0, rows = 25, columns = 80;
    m::GetVideoInfo(lib, mode, page, pageSize, rows, columns);
    m::SetMouseTextRange(lib, 1, 1, rows, kBarColumns);
    tk.Mouse.MouseCellHeight = (rows > 43 && m::GetDosVersion(lib) >= 1000) ? 7 : 8;

    PullDown pd{tk, tables};
    const int wanted = std::clamp<int>(menu, 0, menus - 1);
    const bool sameMenu = wanted == st.PreviousMenu;
    pd.open(wanted);
    pd.item = (sameMenu && item != 0) ? item : 1;
    if (pd.item < 1 || pd.item > kMaxItems || (pd.N() > 0 && pd.item > pd.N())) pd.item = 1;
    pd.highlight();
    st.PreviousMenu = int16_t(pd.menu);
    st.PreviousItem = int16_t(pd.item);

    for (;;) {
        const bool alt = m::IsAltKeyDown(lib) != 0;
        key = tk.Rt.console.inkey();
        if (key.size() == 1 && key[0] == char(kEsc)) key.clear();  // Esc does not close the menu
        if (st.ChooseAtOnce) {
            st.ChooseAtOnce = false;
            key = "\r";
        }
        pd.mousePass(key);

        const int menuBefore = pd.menu, itemBefore = pd.item;
        if (!key.empty()) {
            int code = 0;
            if (key.size() >= 2) {
                int scan = uint8_t(key[1]);
                if (alt) {
                    // Alt plus a letter or digit counts as that letter or digit.
                    if (scan >= 120) scan -= 119;
                    const std::size_t p = std::size_t(scan);
                    if (p >= 1 && p <= std::strlen(kMenuAltTable) && kMenuAltTable[p - 1] != ' ')
                        code = uint8_t(kMenuAltTable[p - 1]);
                } else {
                    code = -scan;
                }
            } else {
                code = uint8_t(key.back());
            }
            const int n = pd.N();

            if (code == kEnter) {
                const bool choosable =
                    n == 0 || (!isDisabled(tables, pd.item, pd.menu) && !isSeparator(tables, pd.item, pd.menu));
                if (choosable) {
                    pd.restoreUnder();
                    menu = int16_t(pd.menu);
                    item = int16_t(pd.item);
                    st.PreviousMenu = menu;
                    st.PreviousItem = item;
                    return;
                }
            } else if (code == kTab) {
                if (tk.Profile.MenuTabAndF3) {
                    EditionLimits& limits = tk.Planes.Limits;
                    if (limits.PlaneCount == 4 || limits.PlaneCount == 2) {
                        ++limits.CurrentPlane;
                        if (limits.CurrentPlane > limits.PlaneCount || limits.CurrentPlane < 1) limits.CurrentPlane = 1;
                    }
                    m::HideMouse(lib);
                    ShowPlaneIndicator(tk);
                    m::ShowMouse(lib);
                }
            } else if (code >= 32 && code <= 254 && code != '-') {
                if (n > 0) {
                    const int k = pd.findHot(upper(code));
                    if (k != 0) {
                        pd.item = k;
                        st.ChooseAtOnce = true;
                    }
                }
            } else if (code == kUp || code == kDown || code == kHome || code == kEnd) {
                if (n > 0) {
                    if (code == kUp) pd.item = pd.above(pd.item);
                    else if (code == kDown) pd.item = pd.below(pd.item);
                    else if (code == kHome) pd.item = 1;
                    else pd.item = n;
                }
            } else if (code == kLeft || code == kRight) {
                pd.open(code == kLeft ? (pd.menu + menus - 1) % menus : (pd.menu + 1) % menus);
                pd.item = 1;
                pd.highlight();
            } else if (code == kF1) {
                if (tk.Profile.ShowMainMenuHelp) tk.Profile.ShowMainMenuHelp(tk);
                else ShowMainMenuHelp(tk);
            }
        }
        if (pd.menu != menuBefore || pd.item != itemBefore) pd.highlight();
        st.PreviousMenu = int16_t(pd.menu);
        st.PreviousItem = int16_t(pd.item);
    }
}

// ---- the help page ----------------------------------------------------------

void ShowMainMenuHelp(ToolkitState& tk) {
    const HelpPageLayout layout{6, 2, 73, 24, 6, 3, 70, 21, 11};
    const int16_t col = 8;
    const std::vector<std::pair<int16_t, std::string>> lines = {
        {col, std::string("Die obere Zeile mit ihren Begriffen ist das sogenannte Hauptmenü."_cp)},
        {col, std::string("Man kann einen Wahlbegriff dieser waagerechten Leiste anzuwählen:"_cp)},
        {col, std::string("     a) mit den sogenannten CURSOR- Tasten: ") + char(26) + " oder " + char(27)},
        {col, "     b) durch Hinbewegen einer Maus und 'Anklicken' der linken   "},
        {col, "        Maustaste. "},
        {col, ""},
        {col, "Jeweils unter einem Oberbegriff erscheinen senkrecht die eigent- "},
        {col, std::string("lichen Auswahlbegriffe. Diese kann man anwählen : "_cp)},
        {col, std::string("     a) mit den  CURSOR- Tasten: ") + char(24) + " oder " + char(25)},
        {col, ""},
        {col, std::string("Aktiviert wird ein Menüpunkt (Auswahlbegriff): "_cp)},
        {col, "     a) durch Tippen der ENTER - Taste"},
        {col, "     b) durch Tippen des entsprechend unterlegten Buchstabens   "},
        {col, "     c) durch Hinbewegen mit der Maus und 'Anklicken' der linken   "},
        {col, "        Maustaste. "},
        {col, ""},
        {col, std::string("Die unterste Bildschirmzeile enthält eine Kurzerläuterung  "_cp)},
    };
    ShowHelpWindow(tk, layout, std::string(" Bedienungshinweise zum Haupt- Menü- (Auswahl-) System "_cp), lines);
}

}  // namespace toolkit
