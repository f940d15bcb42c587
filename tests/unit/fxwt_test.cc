// The window toolkit's handler lists, event translation and text stubs,
// driven with synthetic SDL events (no display needed).
#include <vector>

#include <gtest/gtest.h>

#include "fxwt/fxwt.h"
#include "log_capture.h"

namespace {

// Handlers receive only the key code, so each one records what it saw in a global vector, in call
// order, for the tests to compare.
std::vector<int> keys_a, keys_b;
// Counts calls to the display handler; SetUp resets it to zero.
int disp_calls;

void key_a(int key) { keys_a.push_back(key); }
void key_b(int key) { keys_b.push_back(key); }
void display() { ++disp_calls; }

// Removes every copy of itself from inside the walk.
void key_remove_self(int key)
{
	// The key is recorded before the handler removes itself, so the vector shows how many times it
	// actually ran.
	keys_a.push_back(key);
	fxwt::remove_keyboard_handler(key_remove_self);
}

// Holds the four arguments of one button handler call, so a test can check each one.
struct ButtonCall {
	int bn, pressed, x, y;
};
std::vector<ButtonCall> buttons;
void button(int bn, int pressed, int x, int y) { buttons.push_back({bn, pressed, x, y}); }

SDL_Event key_down(int sym)
{
	// SDL_Event() value-initialises the whole union, so every field not set below is zero.
	SDL_Event ev = SDL_Event();
	ev.type = SDL_KEYDOWN;
	ev.key.state = SDL_PRESSED;
	// The cast is needed because keysym.sym is the SDLKey enum; tests pass character codes such as
	// 'x' directly.
	ev.key.keysym.sym = (SDLKey)sym;
	return ev;
}

SDL_Event button_event(int bn, bool pressed, int x, int y)
{
	SDL_Event ev = SDL_Event();
	// Type and state are both derived from pressed, so the event is consistent whichever field
	// handle_event reads.
	ev.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	ev.button.button = bn;
	ev.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
	ev.button.x = x;
	ev.button.y = y;
	return ev;
}

// The handler lists and the recording globals outlive each test. SetUp clears the recordings, and
// TearDown removes every handler any test may have added, so none is called in a later test.
// Removing a handler that was never added is expected to do nothing.
class FxwtTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		keys_a.clear();
		keys_b.clear();
		buttons.clear();
		disp_calls = 0;
	}
	void TearDown() override
	{
		fxwt::remove_keyboard_handler(key_a);
		fxwt::remove_keyboard_handler(key_b);
		fxwt::remove_keyboard_handler(key_remove_self);
		fxwt::remove_button_handler(button);
		fxwt::remove_display_handler(display);
	}
};

TEST_F(FxwtTest, HandlerRegisteredTwiceIsCalledTwiceAndOneRemovalDropsBoth)
{
	fxwt::set_keyboard_handler(key_a);
	fxwt::set_keyboard_handler(key_b);
	// key_a is registered twice, with key_b between its two copies.
	fxwt::set_keyboard_handler(key_a);

	fxwt::handle_event(key_down('x'));
	EXPECT_EQ(keys_a, std::vector<int>({'x', 'x'}));
	EXPECT_EQ(keys_b, std::vector<int>({'x'}));

	fxwt::remove_keyboard_handler(key_a);
	fxwt::handle_event(key_down('y'));
	// The size is still 2: the single removal dropped both copies of key_a, so the 'y' event did
	// not reach it.
	EXPECT_EQ(keys_a.size(), 2u);
	EXPECT_EQ(keys_b, std::vector<int>({'x', 'y'}));

	// Removing a handler that is not there changes nothing.
	fxwt::remove_keyboard_handler(key_a);
	fxwt::handle_event(key_down('z'));
	EXPECT_EQ(keys_b.size(), 3u);
}

TEST_F(FxwtTest, HandlerMayRemoveEveryCopyOfItselfDuringTheWalk)
{
	fxwt::set_keyboard_handler(key_remove_self);
	fxwt::set_keyboard_handler(key_remove_self);
	fxwt::set_keyboard_handler(key_b);

	// The first copy records 'x' and removes both copies while the list is being walked. The walk
	// must still go on to key_b, and the removed second copy must not run.
	fxwt::handle_event(key_down('x'));
	// The second copy was removed before its turn; the rest still runs.
	EXPECT_EQ(keys_a, std::vector<int>({'x'}));
	EXPECT_EQ(keys_b, std::vector<int>({'x'}));

	// Neither copy of key_remove_self is left, so only key_b sees 'y'.
	fxwt::handle_event(key_down('y'));
	EXPECT_EQ(keys_a.size(), 1u);
	EXPECT_EQ(keys_b.size(), 2u);
}

TEST_F(FxwtTest, EventsReachTheirLists)
{
	fxwt::set_button_handler(button);
	fxwt::set_display_handler(display);
	fxwt::set_keyboard_handler(key_a);

	fxwt::handle_event(button_event(3, true, 10, 20));
	// mouse_button_pressed reports the state from the last event for that button: pressed after
	// the down event, released after the up event.
	EXPECT_TRUE(fxwt::mouse_button_pressed(3));
	fxwt::handle_event(button_event(3, false, 11, 21));
	EXPECT_FALSE(fxwt::mouse_button_pressed(3));
	// Button numbers past 5 reach the handlers but are not recorded.
	fxwt::handle_event(button_event(7, true, 0, 0));
	EXPECT_FALSE(fxwt::mouse_button_pressed(7));

	// Three calls: the press and release of button 3, and button 7, which the handler receives
	// even though its state is not recorded.
	ASSERT_EQ(buttons.size(), 3u);
	EXPECT_EQ(buttons[0].bn, 3);
	EXPECT_EQ(buttons[0].pressed, 1);
	EXPECT_EQ(buttons[0].x, 10);
	EXPECT_EQ(buttons[0].y, 20);
	EXPECT_EQ(buttons[1].pressed, 0);
	EXPECT_EQ(buttons[2].bn, 7);

	SDL_Event expose = SDL_Event();
	expose.type = SDL_VIDEOEXPOSE;
	fxwt::handle_event(expose);
	// A SDL_VIDEOEXPOSE event runs the display handlers once.
	EXPECT_EQ(disp_calls, 1);

	// Key releases are not handed on.
	SDL_Event up = key_down('k');
	up.type = SDL_KEYUP;
	fxwt::handle_event(up);
	EXPECT_TRUE(keys_a.empty());
}

TEST(FxwtDeathTest, QuitRequestExitsWithZero)
{
	SDL_Event quit = SDL_Event();
	quit.type = SDL_QUIT;
	// A death test runs in a child process, so the exit does not end the test binary. The empty
	// pattern matches any output on stderr.
	EXPECT_EXIT(fxwt::handle_event(quit), ::testing::ExitedWithCode(0), "");
}

TEST(FxwtTextTest, TextOperationsOnlyReportMissingFontSupport)
{
	LogCapture cap;
	const char *msg = "E: some text-rendering function is called, but freetype support is not compiled in";
	// text_init fails and logs nothing, so the count stays at 0.
	EXPECT_FALSE(fxwt::text_init());
	EXPECT_EQ(cap.count(msg), 0);

	for(int i = 0; i < 3; i++) {
		fxwt::print_text("hello", Vector2(0, 0), 1.0f, Color(1.0f));
	}
	// Three print_text calls raise the count only to 1.
	EXPECT_EQ(cap.count(msg), 1);

	EXPECT_EQ(fxwt::get_text("a"), nullptr);
	EXPECT_EQ(fxwt::get_text("b"), nullptr);
	EXPECT_EQ(fxwt::get_font_size(), 0);
	// get_text twice and get_font_size once each add one message: 1 + 3 = 4.
	EXPECT_EQ(cap.count(msg), 4);
}

}  // namespace
