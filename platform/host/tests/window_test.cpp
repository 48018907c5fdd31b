// Host keys as PC keys, the window's geometry, and the window front end
// on SDL's offscreen display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/bda.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/sdl_keys.hpp"
#include "platform/host/window_host.hpp"

namespace platform {
namespace {

// ---- scan codes ------------------------------------------------------------

TEST(SdlKeys, PhysicalKeysGiveUsScanCodes) {
    // Codes follow the key's position, not the character a layout puts there. Keypad and
    // navigation keys share codes, as KP_7 and Home do at 0x47, so a scan code alone can't tell
    // them apart. The last row holds keys without a PC counterpart, which must give 0.
    const std::vector<std::pair<SDL_Scancode, uint8_t>> cases = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_M, 0x32},      {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_F10, 0x44},    {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},    {SDL_SCANCODE_UP, 0x48},     {SDL_SCANCODE_DOWN, 0x50},
        {SDL_SCANCODE_LEFT, 0x4B},   {SDL_SCANCODE_RIGHT, 0x4D},  {SDL_SCANCODE_HOME, 0x47},
        {SDL_SCANCODE_END, 0x4F},    {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_PAGEDOWN, 0x51},
        {SDL_SCANCODE_INSERT, 0x52}, {SDL_SCANCODE_DELETE, 0x53}, {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_0, 0x52},   {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_ENTER, 0x1C},
        {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_LGUI, 0x00},   {SDL_SCANCODE_F13, 0x00},
    };
    for (const auto& [sc, scan] : cases) EXPECT_EQ(pcScanCode(sc), scan) << SDL_GetScancodeName(sc);
}

// ---- key presses -------------------------------------------------------------

struct Ev {
    // The kind decides which other fields count: Down uses sc, sym and mod, Up uses sc alone, and
    // Text uses only the string.
    enum Kind { Down, Up, Text } kind;
    SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = 0;
    uint16_t mod = 0;
    const char* text = "";
};
Ev down(SDL_Scancode sc, SDL_Keycode sym = 0, uint16_t mod = 0) { return {Ev::Down, sc, sym, mod, ""}; }
Ev up(SDL_Scancode sc) { return {Ev::Up, sc, 0, 0, ""}; }
Ev text(const char* t) { return {Ev::Text, SDL_SCANCODE_UNKNOWN, 0, 0, t}; }

struct KeyCase {
    const char* name;
    std::vector<Ev> events;  // one batch
    std::vector<uint16_t> words;
};

class KeyWords : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyWords, AsTheBiosGivesThem) {
    const KeyCase& c = GetParam();
    std::vector<uint16_t> got;
    KeyTranslator t([&got](uint16_t w) { got.push_back(w); }, [](uint8_t, bool) {});
    for (const Ev& e : c.events) {
        switch (e.kind) {
        case Ev::Down: t.keyDown(e.sc, e.sym, e.mod); break;
        case Ev::Up: t.keyUp(e.sc); break;
        case Ev::Text: t.text(e.text); break;
        }
    }
    // Closes the batch as WindowHost::drainEvents() does after its poll loop. The words are
    // compared only after this call, since RightAltWithoutTextIsAlt has no text event that could
    // complete its key.
    t.endOfEvents();
    EXPECT_EQ(got, c.words);
}

constexpr uint16_t kNum = KMOD_NUM;

// An expected word has the scan code in its high byte and the character in its low byte: 0x1E61 is
// key A (0x1E) with 'a' (0x61). Characters outside ASCII are in code page 437, so ö on the
// semicolon key is 0x27 and 0x94. Keys without a character have a low byte of 0, as F1 in 0x3B00.
// CtrlLetterOfTheLayout presses the US Y key on a layout with z there and expects 0x2C1A, the scan
// code of Z with control code 26: the symbol, not the position, picks that word.
INSTANTIATE_TEST_SUITE_P(
    Presses, KeyWords,
    ::testing::Values(
        KeyCase{"Letter", {down(SDL_SCANCODE_A, 'a'), text("a")}, {0x1E61}},
        KeyCase{"ShiftedLetter", {down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), text("A")}, {0x1E41}},
        KeyCase{"Digit", {down(SDL_SCANCODE_5, '5'), text("5")}, {0x0635}},
        KeyCase{"Space", {down(SDL_SCANCODE_SPACE, ' '), text(" ")}, {0x3920}},
        KeyCase{"GermanOUmlaut", {down(SDL_SCANCODE_SEMICOLON, 0xF6), text("ö")}, {0x2794}},
        KeyCase{"GermanCapitalAUmlaut", {down(SDL_SCANCODE_APOSTROPHE, 0xE4, KMOD_LSHIFT), text("Ä")}, {0x288E}},
        KeyCase{"GermanSharpS", {down(SDL_SCANCODE_MINUS, 0xDF), text("ß")}, {0x0CE1}},
        KeyCase{"GermanDegree", {down(SDL_SCANCODE_GRAVE, '^', KMOD_LSHIFT), text("°")}, {0x29F8}},
        KeyCase{"GermanParagraph", {down(SDL_SCANCODE_3, '3', KMOD_LSHIFT), text("§")}, {0x0415}},
        KeyCase{"AltGrMicro", {down(SDL_SCANCODE_RALT), down(SDL_SCANCODE_M, 'm', KMOD_RALT), text("µ")}, {0x32E6}},
        KeyCase{"RightAltWithoutTextIsAlt", {down(SDL_SCANCODE_X, 'x', KMOD_RALT)}, {0x2D00}},
        KeyCase{"AltLetterSwallowsItsText", {down(SDL_SCANCODE_X, 'x', KMOD_LALT), text("x")}, {0x2D00}},
        KeyCase{"AltDigits", {down(SDL_SCANCODE_1, '1', KMOD_LALT), down(SDL_SCANCODE_0, '0', KMOD_LALT)}, {0x7800, 0x8100}},
        KeyCase{"CtrlLetter", {down(SDL_SCANCODE_C, 'c', KMOD_LCTRL)}, {0x2E03}},
        KeyCase{"CtrlLetterOfTheLayout", {down(SDL_SCANCODE_Y, 'z', KMOD_LCTRL)}, {0x2C1A}},
        KeyCase{"FunctionKeys",
                {down(SDL_SCANCODE_F1), down(SDL_SCANCODE_F1, 0, KMOD_LSHIFT), down(SDL_SCANCODE_F1, 0, KMOD_LCTRL),
                 down(SDL_SCANCODE_F1, 0, KMOD_LALT), down(SDL_SCANCODE_F10), down(SDL_SCANCODE_F11),
                 down(SDL_SCANCODE_F12)},
                {0x3B00, 0x5400, 0x5E00, 0x6800, 0x4400, 0x8500, 0x8600}},
        KeyCase{"CursorKeys",
                {down(SDL_SCANCODE_UP), down(SDL_SCANCODE_DOWN), down(SDL_SCANCODE_LEFT), down(SDL_SCANCODE_RIGHT),
                 down(SDL_SCANCODE_HOME), down(SDL_SCANCODE_END), down(SDL_SCANCODE_PAGEUP),
                 down(SDL_SCANCODE_PAGEDOWN), down(SDL_SCANCODE_INSERT), down(SDL_SCANCODE_DELETE)},
                {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        KeyCase{"CtrlCursorKeys",
                {down(SDL_SCANCODE_LEFT, 0, KMOD_LCTRL), down(SDL_SCANCODE_RIGHT, 0, KMOD_RCTRL),
                 down(SDL_SCANCODE_HOME, 0, KMOD_LCTRL), down(SDL_SCANCODE_END, 0, KMOD_LCTRL),
                 down(SDL_SCANCODE_PAGEUP, 0, KMOD_LCTRL), down(SDL_SCANCODE_PAGEDOWN, 0, KMOD_LCTRL)},
                {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
        KeyCase{"ControlKeys",
                {down(SDL_SCANCODE_RETURN), down(SDL_SCANCODE_ESCAPE), down(SDL_SCANCODE_TAB),
                 down(SDL_SCANCODE_TAB, 0, KMOD_LSHIFT), down(SDL_SCANCODE_BACKSPACE), down(SDL_SCANCODE_KP_ENTER)},
                {0x1C0D, 0x011B, 0x0F09, 0x0F00, 0x0E08, 0x1C0D}},
        KeyCase{"KeypadWithNumLock", {down(SDL_SCANCODE_KP_7, 0, kNum), text("7")}, {0x4737}},
        KeyCase{"KeypadWithoutNumLock", {down(SDL_SCANCODE_KP_7), down(SDL_SCANCODE_KP_2)}, {0x4700, 0x5000}},
        KeyCase{"KeypadShiftedWithNumLock", {down(SDL_SCANCODE_KP_6, 0, kNum | KMOD_LSHIFT)}, {0x4D00}},
        KeyCase{"KeypadOperator", {down(SDL_SCANCODE_KP_MINUS, 0, kNum), text("-")}, {0x4A2D}},
        KeyCase{"TextWithoutKey", {text("ü")}, {0x1A81}},
        KeyCase{"DeadKeyThenLetter", {down(SDL_SCANCODE_GRAVE, 0), down(SDL_SCANCODE_E, 'e'), text("è")}, {0x128A}},
        KeyCase{"ShiftAloneTypesNothing", {down(SDL_SCANCODE_LSHIFT), up(SDL_SCANCODE_LSHIFT)}, {}},
        KeyCase{"KeysThePcLacks", {down(SDL_SCANCODE_LGUI), down(SDL_SCANCODE_CAPSLOCK)}, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Nine calls must give six changes: the repeated left Alt, the right Alt pressed while the left is
// down, and the left Alt released while the right is down change nothing.
TEST(SdlKeys, ShiftKeysSetAndClearTheirFlags) {
    std::vector<std::pair<uint8_t, bool>> changes;
    KeyTranslator t([](uint16_t) {}, [&changes](uint8_t bits, bool d) { changes.emplace_back(bits, d); });
    t.keyDown(SDL_SCANCODE_LALT, 0, KMOD_LALT);
    t.keyDown(SDL_SCANCODE_LALT, 0, KMOD_LALT);  // held: repeats change nothing
    t.keyDown(SDL_SCANCODE_RALT, 0, KMOD_ALT);
    t.keyUp(SDL_SCANCODE_LALT);                  // the right one still holds Alt
    t.keyUp(SDL_SCANCODE_RALT);
    t.keyDown(SDL_SCANCODE_LCTRL, 0, KMOD_LCTRL);
    t.keyDown(SDL_SCANCODE_RSHIFT, 0, KMOD_RSHIFT);
    t.keyDown(SDL_SCANCODE_LSHIFT, 0, KMOD_SHIFT);
    t.releaseAll();                              // the window lost the keyboard
    // releaseAll() reports the three keys still held in a single call with their bits joined,
    // while each press came as a call of its own.
    const std::vector<std::pair<uint8_t, bool>> want = {
        {shift::kAlt, true},       {shift::kAlt, false},      {shift::kCtrl, true},
        {shift::kRightShift, true}, {shift::kLeftShift, true},
        {uint8_t(shift::kCtrl | shift::kRightShift | shift::kLeftShift), false},
    };
    EXPECT_EQ(changes, want);
}

// ---- window geometry ------------------------------------------------------------

TEST(WindowGeometry, MonitorsSpreadTheLowModes) {
    struct Case {
        int w, h, dw, dh;
    };
    // Width and height are judged apart: 640x200 doubles only its lines, 320x200 doubles both, and
    // 640x344 is above both limits and stays as it is.
    for (const Case& c : {Case{640, 350, 640, 350}, Case{640, 200, 640, 400}, Case{320, 200, 640, 400},
                          Case{720, 350, 720, 350}, Case{640, 344, 640, 344}, Case{640, 480, 640, 480}}) {
        int dw = 0, dh = 0;
        displaySize(c.w, c.h, dw, dh);
        EXPECT_EQ(dw, c.dw) << c.w << "x" << c.h;
        EXPECT_EQ(dh, c.dh) << c.w << "x" << c.h;
    }
}

TEST(WindowGeometry, WholeScalesWhereTheyFit) {
    EXPECT_EQ(windowScale(640, 350, 1728, 972), 2);  // 90 % of 1920x1080
    EXPECT_EQ(windowScale(720, 350, 2304, 1296), 3);
    // 600 / 640 is 0, which is raised to 1: the window is then larger than the room given for it.
    EXPECT_EQ(windowScale(640, 350, 600, 400), 1);
    struct Case {
        int dw, dh, ow, oh;
        SDL_Rect want;
    };
    for (const Case& c : {
             // The margins are half of what is left: 1300x800 holds 640x350 twice, which leaves 20
             // and 100, so x is 10 and y is 50. In 600x400 no whole scale fits; the width is the
             // tighter side, 600 * 350 / 640 gives 328 lines, and y is (400 - 328) / 2 = 36. In
             // 2000x350 the height holds the scale at 1 although the width would allow 3.
             Case{640, 350, 1280, 700, {0, 0, 1280, 700}},
             Case{640, 350, 1300, 800, {10, 50, 1280, 700}},   // letterboxed at x2
             Case{640, 400, 1920, 1080, {320, 140, 1280, 800}},
             Case{640, 350, 600, 400, {0, 36, 600, 328}},     // too small: as large as fits
             Case{640, 350, 2000, 350, {680, 0, 640, 350}},
         }) {
        const SDL_Rect r = fitRect(c.dw, c.dh, c.ow, c.oh);
        EXPECT_EQ(r.x, c.want.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.want.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.w, c.want.w) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.h, c.want.h) << c.ow << "x" << c.oh;
    }
}

// ---- the window ----------------------------------------------------------------------

class Window : public ::testing::Test {
protected:
    // The variables must be set before the first WindowHost starts SDL. The last argument of 0
    // keeps a value the environment already has, so the tests can also run on a real display.
    // SDL_VIDEODRIVER matters to the constructor too, which refuses the offscreen driver unless
    // this variable is set.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // No graphics card behind the offscreen display: the software
        // renderer keeps the GL drivers (and what they leave allocated at
        // exit, which the leak checker reports) out of the tests.
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    }

    void pushKey(SDL_Scancode sc, SDL_Keycode sym, bool isDown, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = isDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = isDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        // Only a result of 1 means the event was queued; 0 means a filter dropped it. A failed
        // assertion leaves this helper, not the test that called it.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushText(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and the last byte is never written, so the text stays terminated
        // even when it is cut.
        std::strncpy(e.text.text, t, sizeof e.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushQuit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Window coordinates of a dot of the screen.
    static SDL_Point at(const WindowHost& host, const Frame& f, int x, int y) {
        const SDL_Rect r = host.screenRect();
        // Aims at the middle of the dot so that rounding can't land on its neighbour. With a
        // 640-dot frame drawn 1280 wide from x 0, dot 84 gives 169 * 1280 / 1280 = 169, and
        // mouseTo() turns that back into 169 * 640 / 1280 = 84.
        return {r.x + (2 * x + 1) * r.w / (2 * f.width), r.y + (2 * y + 1) * r.h / (2 * f.height)};
    }
    void pushMouse(Uint32 type, SDL_Point p, Uint8 button = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
        } else {
            e.button.x = p.x;
            e.button.y = p.y;
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    uint16_t ringWord(const Pc& pc, int index) const {
        uint16_t off = uint16_t(pc.machine.raw16(bda::kKeyHead) + 2 * index);
        // The ring wraps: with the head on the last slot, index 1 is the slot at kRingStart.
        if (off >= bda::kRingEnd) off = uint16_t(off - (bda::kRingEnd - bda::kRingStart));
        // Head and slot offsets are relative to the BIOS data segment 0x40, which starts at linear
        // address 0x400.
        return pc.machine.raw16(0x400u + off);
    }
};

TEST_F(Window, KeysReachTheBiosRing) {
    Pc pc;
    WindowHost host(pc, "ZAVOLEK4");
    pc.machine.setHost(&host);
    // Handles the events that opening the window may have queued, so the next call sees only the
    // keys pushed here.
    host.service(pc.machine);
    pushKey(SDL_SCANCODE_A, SDLK_a, true);
    pushText("a");
    pushKey(SDL_SCANCODE_A, SDLK_a, false);
    pushKey(SDL_SCANCODE_F1, SDLK_F1, true);
    pushKey(SDL_SCANCODE_SEMICOLON, 0xF6, true);
    pushText("ö");
    host.service(pc.machine);
    for (int i = 0; i < 3; ++i) pc.machine.edge();  // one key per keyboard interrupt
    ASSERT_EQ(pc.keyboard.ringCount(), 3);
    EXPECT_EQ(ringWord(pc, 0), 0x1E61);
    EXPECT_EQ(ringWord(pc, 1), 0x3B00);
    EXPECT_EQ(ringWord(pc, 2), 0x2794);

    pushKey(SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT);
    host.service(pc.machine);
    // The shift flags change inside service() itself, without the keyboard interrupt that the ring
    // words need.
    EXPECT_EQ(pc.machine.raw8(bda::kShiftFlags) & shift::kAlt, shift::kAlt);
    pushKey(SDL_SCANCODE_LALT, SDLK_LALT, false);
    host.service(pc.machine);
    EXPECT_EQ(pc.machine.raw8(bda::kShiftFlags) & shift::kAlt, 0);
    // The host is declared after the PC and is destroyed first, so the machine must let go of its
    // pointer before the scope ends.
    pc.machine.setHost(nullptr);
}

TEST_F(Window, AWaitEndsWhenAnEventArrives) {
    Pc pc;
    WindowHost host(pc, "ZAVOLEK4");
    pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
    // Far off: only the key ends the wait.
    host.waitUntil(pc.machine, pc.machine.nowUs() + 3600ull * 1000000);
    pc.machine.edge();
    ASSERT_EQ(pc.keyboard.ringCount(), 1);
    EXPECT_EQ(ringWord(pc, 0), 0x1C0D);
    // A deadline already past just looks at the events.
    pushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
    // Deadline 0 is never after nowUs(), so waitUntil() takes its early branch, which drains the
    // queue and returns without sleeping.
    host.waitUntil(pc.machine, 0);
    pc.machine.edge();
    EXPECT_EQ(pc.keyboard.ringCount(), 2);
}

TEST_F(Window, ShowsAFrameWhenTheScreenChanges) {
    Pc pc;
    WindowHost host(pc, "ZAVOLEK4");
    host.service(pc.machine);
    // The constructor has already drawn once and the window's own events may have caused more, so
    // the test counts from here.
    const uint64_t shown = host.framesShown();
    host.service(pc.machine);
    EXPECT_EQ(host.framesShown(), shown) << "nothing changed, nothing drawn";
    // 0xB8000 is the first cell of colour text memory. The word is stored low byte first: 0x41 is
    // 'A', and 0x1F is its attribute, white on blue.
    pc.machine.setRaw16(0xB8000, 0x1F41);
    pc.machine.touchVideo();
    host.service(pc.machine);
    EXPECT_EQ(host.framesShown(), shown + 1);
    // The cursor blinks with no video write.
    pc.scriptedClock()->advanceTo(300000);
    // The clock is now at 300 ms, in another blink phase, and the visible cursor makes that reason
    // enough to redraw.
    host.service(pc.machine);
    EXPECT_EQ(host.framesShown(), shown + 2);
}

TEST_F(Window, MousePointsAtTextCells) {
    Pc pc;
    WindowHost host(pc, "ZAVOLEK4");
    host.service(pc.machine);
    const Frame f = renderScreen(pc);
    // Row 5, column 10, dot 4 across and line 7 down in the 8x14 cell.
    pushMouse(SDL_MOUSEMOTION, at(host, f, 10 * 8 + 4, 5 * 14 + 7));
    host.service(pc.machine);
    EXPECT_EQ(pc.mouse.x(), 10 * 8 + 4);
    EXPECT_EQ(pc.mouse.y(), 5 * 8 + 4);
    pushMouse(SDL_MOUSEBUTTONDOWN, at(host, f, 79 * 8, 24 * 14), SDL_BUTTON_LEFT);
    host.service(pc.machine);
    EXPECT_EQ(pc.mouse.x(), 79 * 8);
    EXPECT_EQ(pc.mouse.y(), 24 * 8);
    EXPECT_EQ(pc.mouse.buttons() & 1, 1);
    pushMouse(SDL_MOUSEBUTTONUP, at(host, f, 79 * 8, 24 * 14), SDL_BUTTON_LEFT);
    pushMouse(SDL_MOUSEBUTTONDOWN, at(host, f, 0, 0), SDL_BUTTON_RIGHT);
    host.service(pc.machine);
    EXPECT_EQ(pc.mouse.buttons(), 2);
    EXPECT_EQ(pc.mouse.x(), 0);
    EXPECT_EQ(pc.mouse.y(), 0);
}

TEST_F(Window, MouseIn40ColumnsCountsSixteenPerCell) {
    Pc pc(PcConfig{AdapterKind::Cga});
    Regs r;
    // Video BIOS function 0 with mode 1, which is 40 by 25 colour text. It is set first because
    // the window and the frame below both take their size from the screen.
    r.ax = 0x0001;
    pc.machine.interrupt(0x10, r);
    WindowHost host(pc, "ZAVOLEK4");
    host.service(pc.machine);
    const Frame f = renderScreen(pc);
    pushMouse(SDL_MOUSEMOTION, at(host, f, 39 * 16 + 8, 24 * 8 + 2));
    host.service(pc.machine);
    EXPECT_EQ(pc.mouse.x(), 39 * 16 + 8);
    EXPECT_EQ(pc.mouse.y(), 24 * 8 + 2);
}

TEST_F(Window, ClosingTheWindowEndsTheRun) {
    Pc pc;
    {
        WindowHost host(pc, "ZAVOLEK4");
        pushQuit();
        EXPECT_THROW(host.service(pc.machine), MachineHalt);
        // No new quit event is pushed; the flag stays set, and the check at the top throws before
        // the queue is read.
        EXPECT_THROW(host.service(pc.machine), MachineHalt) << "and stays closed";
    }
    {
        WindowHost host(pc, "ZAVOLEK4");
        pushQuit();
        try {
            host.waitUntil(pc.machine, pc.machine.nowUs() + 3600ull * 1000000);
            FAIL() << "the wait went on";
        } catch (const MachineHalt& h) {
            EXPECT_EQ(h.exitCode, 0);
        }
    }
}

}  // namespace
}  // namespace platform
