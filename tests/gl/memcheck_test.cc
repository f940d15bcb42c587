// The program's start-up and shutdown under valgrind's memcheck: every part
// built with its content, effects scheduled, the music opened, and all of it
// torn down again. No invalid access and no use of uninitialised memory
// anywhere, and no block that the program owns left unfreed.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "show_copy.h"
#include "x_display_hold.h"

namespace {

const bool display_held = hold_x_display();

// One frame: the effects are created, then the script ends. (This and the
// readers of the report below are unused where the test is skipped.)
[[maybe_unused]] const char *const start_up_script =
	"0 FX flash 0 100\n"
	"0 FX overlay 0 100 t1 sdr/glow_ovl_p.glsl\n"
	"0 START_PART intro\n"
	"0 END\n";

struct Frame {
	std::string obj, fn, file, line;
};

struct Report {
	std::string kind, what;
	std::vector<Frame> stack;  // innermost first
};

// The text between <tag> and </tag> from pos on, or "" (pos moves past it).
std::string element(const std::string &xml, const std::string &tag, size_t *pos, size_t end)
{
	size_t open = xml.find("<" + tag + ">", *pos);
	if(open == std::string::npos || open >= end) return "";
	open += tag.size() + 2;
	size_t close = xml.find("</" + tag + ">", open);
	if(close == std::string::npos || close > end) return "";
	*pos = close + tag.size() + 3;
	return xml.substr(open, close - open);
}

std::string field(const std::string &xml, const std::string &tag)
{
	size_t pos = 0;
	return element(xml, tag, &pos, xml.size());
}

// The errors of valgrind's XML output with the stack of each.
[[maybe_unused]] std::vector<Report> parse_reports(const std::string &xml)
{
	std::vector<Report> reports;
	size_t pos = 0;
	for(;;) {
		std::string err = element(xml, "error", &pos, xml.size());
		if(err.empty()) break;
		Report r;
		r.kind = field(err, "kind");
		r.what = field(err, "what");
		if(r.what.empty()) r.what = field(field(err, "xwhat"), "text");
		std::string stack = field(err, "stack");
		size_t fpos = 0;
		for(;;) {
			std::string frame = element(stack, "frame", &fpos, stack.size());
			if(frame.empty()) break;
			r.stack.push_back(Frame{field(frame, "obj"), field(frame, "fn"),
					field(frame, "file"), field(frame, "line")});
		}
		reports.push_back(r);
	}
	return reports;
}

[[maybe_unused]] std::string describe(const Report &r)
{
	std::string text = r.kind + ": " + r.what + "\n";
	for(const Frame &f : r.stack) {
		text += "    " + (f.fn.empty() ? std::string("???") : f.fn);
		text += f.file.empty() ? " (" + f.obj + ")\n" : " (" + f.file + ":" + f.line + ")\n";
	}
	return text;
}

bool contains(const std::string &text, const char *what)
{
	return text.find(what) != std::string::npos;
}

bool in_runtime(const Frame &f)
{
	return contains(f.obj, "vgpreload_") || contains(f.obj, "/libc.so") ||
		contains(f.obj, "/libstdc++.so") || contains(f.obj, "/ld-linux");
}

// Libraries that hand the program records it must free itself: scenes,
// decoders, images.
bool hands_over_records(const Frame &f)
{
	return contains(f.obj, "/lib3ds") || contains(f.obj, "/libvorbis") ||
		contains(f.obj, "/libogg") || contains(f.obj, "/libpng") || contains(f.obj, "/libjpeg");
}

// True when the program owned the block: the innermost frame above the
// allocator, the C and C++ runtimes and the libraries that hand records
// over is the program's. A block that the window system or the OpenGL
// driver allocated and lost on its own is theirs, even when the program
// called them.
[[maybe_unused]] bool owned_by(const Report &r, const std::string &program)
{
	for(const Frame &f : r.stack) {
		if(in_runtime(f) || hands_over_records(f)) continue;
		return f.obj == program;
	}
	return false;
}

TEST(Memcheck, StartUpAndShutdownAreClean)
{
#ifndef VALGRIND_EXE
	GTEST_SKIP() << "valgrind is not installed, or the program is sanitized";
#else
	ShowCopy show;
	show.write_config("fullscreen = false\nresolution = 320x240\nbpp = dontcare\n"
			"zbuffer = 24\nstencil = 8\n");
	show.write_script(start_up_script);

	char program[PATH_MAX];
	ASSERT_TRUE(realpath(VENDRA_EXE, program));
	std::string xml_fname = show.path() + "/memcheck.xml";
	ChildProcess vg(VALGRIND_EXE, {
			"--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
			"--num-callers=40", "--suppressions=" VALGRIND_SUPPRESSIONS,
			"--xml=yes", "--xml-file=" + xml_fname, program},
			show.path(), {
			// llvmpipe draws on the calling thread: far quicker under valgrind.
			"LP_NUM_THREADS=0"});
	int status = vg.wait();
	ASSERT_EQ(status, 0) << vg.stderr_text();
	std::string xml = read_text_file(xml_fname);
	unlink(xml_fname.c_str());
	ASSERT_NE(xml.find("</valgrindoutput>"), std::string::npos) << "no complete report";

	for(const Report &r : parse_reports(xml)) {
		if(r.kind.compare(0, 5, "Leak_") != 0) {
			ADD_FAILURE() << describe(r);
		} else if(r.kind == "Leak_DefinitelyLost" && owned_by(r, program)) {
			ADD_FAILURE() << describe(r);
		}
	}
	EXPECT_NE(vg.stdout_text().find("I: end\n"), std::string::npos);
#endif
}

}  // namespace
