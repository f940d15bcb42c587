/*
 * Tests for reading and writing curve files, a text format made of a magic line, the curve name,
 * the type, a point count and one line of three numbers per point. save_curve writes B-splines,
 * Catmull-Rom splines and polylines, while load_curve rebuilds only the two spline types and
 * returns null after logging a message for anything else. Failure paths are checked twice: through
 * the text LogCapture collects, and through the scratch files, to see what a save leaves behind
 * when it refuses or fails part way.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/curve_file.h"
#include "log_capture.h"
#include "scratch_path.h"

namespace {

std::string temp_path(const std::string &name)
{
	return scratch_path("curve_file_test", name);
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	// Reads the whole file in binary mode, so line ends are compared byte for byte.
	ss << in.rdbuf();
	return ss.str();
}

void write_file(const std::string &path, const std::string &text)
{
	std::ofstream out(path, std::ios::binary);
	out << text;
}

bool file_exists(const std::string &path)
{
	return access(path.c_str(), F_OK) == 0;
}

TEST(CurveFile, SaveWritesTheFormat)
{
	std::string path = temp_path("save.curve");
	CatmullRomSpline c;
	c.name = path;
	c.add_control_point(Vector3(1, 2, 3));
	c.add_control_point(Vector3(4, 5, 6));

	ASSERT_TRUE(save_curve(path.c_str(), &c));
	// Floats are written with six decimals, one point per line, and the line after the magic is
	// the curve's name, here the path itself.
	EXPECT_EQ(read_file(path), "curve_quelmar\n" + path + "\ncatmullrom\n2\n"
		"1.000000 2.000000 3.000000\n4.000000 5.000000 6.000000\n");
	remove(path.c_str());
}

TEST(CurveFile, RoundTrip)
{
	std::string path = temp_path("round.curve");
	struct {
		std::unique_ptr<Curve> curve;
		const char *type;
	} cases[] = {
		{std::unique_ptr<Curve>(new BSpline), "bspline"},
		{std::unique_ptr<Curve>(new CatmullRomSpline), "catmullrom"},
	};
	for(auto &c : cases) {
		c.curve->name = std::string("logo ") + c.type;
		// The coordinates are exact in binary and need at most three decimals, so the six-decimal
		// text reproduces them exactly and equality can be tested without a tolerance.
		c.curve->add_control_point(Vector3(-1.5f, 0.25f, 1000));
		c.curve->add_control_point(Vector3(0, -0.125f, 2));
		c.curve->add_control_point(Vector3(3, 4, -5));
		c.curve->add_control_point(Vector3(7.75f, 8, 9));
		ASSERT_TRUE(save_curve(path.c_str(), c.curve.get())) << c.type;

		std::unique_ptr<Curve> back(load_curve(path.c_str()));
		ASSERT_TRUE(back) << c.type;
		EXPECT_EQ(back->name, c.curve->name);
		const Curve &loaded = *back, &saved = *c.curve;
		// load_curve must build the same concrete class that was saved, not just a curve with the
		// right points.
		EXPECT_EQ(typeid(loaded), typeid(saved)) << c.type;
		ASSERT_EQ(back->get_point_count(), 4);
		for(int i = 0; i < 4; i++) {
			EXPECT_EQ(*back->get_control_point(i), *c.curve->get_control_point(i));
		}
	}
	remove(path.c_str());
}

TEST(CurveFile, ReaderIsLenientWhereTheFormatAllows)
{
	std::string path = temp_path("lenient.curve");
	// Lines past the count are ignored; the last line needs no line feed;
	// an empty name is a name.
	write_file(path, "curve_quelmar\n\nbspline\n2 points\n1 2 3\n.5 -6 7\n8 9 10");
	// The count line "2 points" is read by its leading number, and ".5" parses as 0.5.
	std::unique_ptr<Curve> c(load_curve(path.c_str()));
	ASSERT_TRUE(c);
	EXPECT_EQ(c->name, "");
	ASSERT_EQ(c->get_point_count(), 2);
	EXPECT_EQ(*c->get_control_point(1), Vector3(0.5f, -6, 7));

	// A count of 0 with no point lines still gives a curve, only an empty one.
	write_file(path, "curve_quelmar\nempty\ncatmullrom\n0\n");
	c.reset(load_curve(path.c_str()));
	ASSERT_TRUE(c);
	EXPECT_EQ(c->get_point_count(), 0);
	remove(path.c_str());
}

TEST(CurveFile, LoadRefusals)
{
	std::string path = temp_path("bad.curve");
	const std::string head = "curve_quelmar\nname\n";
	struct {
		const char *what;
		std::string text;
		std::string message;
	} cases[] = {
		{"empty file", "", "load_curve failed, " + path + " is not a curve file"},
		{"wrong magic", "curve_quelmr\nx\nbspline\n0\n", "is not a curve file"},
		{"carriage return", "curve_quelmar\r\nname\r\nbspline\r\n1\r\n1 2 3\r\n",
			"load_curve failed, " + path + " is not a curve file"},
		{"polyline type", head + "polyline\n2\n0 0 0\n1 1 1\n",
			"unsupported curve type (polyline) or not a curve file"},
		{"bezier type", head + "bezier\n4\n0 0 0\n1 1 1\n2 2 2\n3 3 3\n",
			"unsupported curve type (bezier) or not a curve file"},
		{"type without line feed", head + "bspline", "unsupported curve type (bspline)"},
		{"no type", head, "unsupported curve type () or not a curve file"},
		{"count not a number", head + "bspline\nx3\n",
			"load_curve failed, " + path + " is not a valid curve file (count: x3)"},
		{"negative count", head + "bspline\n-1\n", "is not a valid curve file (count: -1)"},
		{"no count", head + "catmullrom\n", "is not a valid curve file (count: )"},
		{"short data", head + "bspline\n3\n1 2 3\n4 5 6\n",
			"load_curve failed to read the data, " + path + " is not a valid curve file"},
		{"two numbers", head + "bspline\n1\n1 2\n", "failed to read the data"},
		{"double blank", head + "bspline\n1\n1  2 3\n", "failed to read the data"},
		{"not a number", head + "bspline\n1\n1 2 z\n", "failed to read the data"},
		{"plus sign", head + "bspline\n1\n+1 2 3\n", "failed to read the data"},
		{"overflow", head + "bspline\n1\n1 2 1e99\n", "failed to read the data"},
		{"long line", head + "bspline\n1\n1 2 3" + std::string(300, '0') + "\n",
			"load_curve failed"},
	};
	// The cases pin down the reader's rules: the magic line must match exactly, so CR LF files
	// fail; the type line needs its line feed; the count must be a non-negative number; and each
	// point line holds exactly three numbers split by single blanks, without a plus sign and
	// within float range.
	for(auto &c : cases) {
		write_file(path, c.text);
		LogCapture cap;
		std::unique_ptr<Curve> curve(load_curve(path.c_str()));
		EXPECT_FALSE(curve) << c.what;
		EXPECT_TRUE(cap.contains(c.message)) << c.what << ": " << cap.joined();
	}
	remove(path.c_str());

	LogCapture cap;
	std::string missing = temp_path("missing.curve");
	// A missing file is reported as an open failure with an E: prefix, not as a format error.
	EXPECT_EQ(load_curve(missing.c_str()), nullptr);
	EXPECT_TRUE(cap.contains("E: failed to open file " + missing));
}

TEST(CurveFile, SavedPolylinesAreRefusedOnLoad)
{
	std::string path = temp_path("poly.curve");
	PolyLine line;
	line.name = "straight";
	line.add_control_point(Vector3(0, 0, 0));
	line.add_control_point(Vector3(1, 1, 1));
	// Saving a polyline succeeds, yet the loader rejects that same type.
	ASSERT_TRUE(save_curve(path.c_str(), &line));
	EXPECT_EQ(read_file(path), "curve_quelmar\nstraight\npolyline\n2\n"
		"0.000000 0.000000 0.000000\n1.000000 1.000000 1.000000\n");

	LogCapture cap;
	EXPECT_EQ(load_curve(path.c_str()), nullptr);
	EXPECT_TRUE(cap.contains("unsupported curve type (polyline)"));
	remove(path.c_str());
}

// A Curve subclass that is none of the types save_curve knows, used to reach its refusal path.
class OddCurve : public Curve {
public:
	Vector3 interpolate(float) const override { return Vector3(); }
	int get_segment_count() const override { return 0; }
};

TEST(CurveFile, SaveRefusals)
{
	std::string path = temp_path("keep.curve");
	write_file(path, "precious");

	OddCurve odd;
	odd.name = "odd";
	LogCapture cap;
	// The refusal has to happen before anything truncates the existing file, whose content is
	// checked below.
	EXPECT_FALSE(save_curve(path.c_str(), &odd));
	EXPECT_TRUE(cap.contains("E: unknown spline type, save failed odd"));
	EXPECT_EQ(read_file(path), "precious") << "a refused save must not touch the file";
	remove(path.c_str());

	BSpline bs;
	bs.name = "nowhere";
	std::string bad = temp_path("no/such/dir.curve");
	// A directory that does not exist makes the open fail; the log names both the curve and the
	// path.
	EXPECT_FALSE(save_curve(bad.c_str(), &bs));
	EXPECT_TRUE(cap.contains("failed to save the curve nowhere"));
	EXPECT_TRUE(cap.contains(bad));
	EXPECT_FALSE(file_exists(bad));

	// path was removed above, so this checks that a null curve creates no file.
	EXPECT_FALSE(save_curve(path.c_str(), nullptr));
	EXPECT_FALSE(file_exists(path));
}

TEST(CurveFile, WriteFailureIsReportedAndCleanedUp)
{
	// A file size limit makes the writes fail part way, as a full disk would.
	struct rlimit saved;
	// The old limit and the SIGXFSZ handler are both kept so they can be put back.
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	// With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
	// process.
	void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
	struct rlimit small = saved;
	// 20 bytes is less than the header alone (26 bytes up to the type line), so the save cannot
	// complete.
	small.rlim_cur = 20;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

	std::string path = temp_path("big.curve");
	BSpline bs;
	bs.name = "big";
	for(int i = 0; i < 100; i++) bs.add_control_point(Vector3((float)i, 2, 3));
	LogCapture cap;
	bool saved_ok = save_curve(path.c_str(), &bs);

	// The limit is restored before any expectation runs, so a failing check cannot leave later
	// tests under the 20-byte limit.
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, saved_handler);

	EXPECT_FALSE(saved_ok);
	EXPECT_TRUE(cap.contains("failed to save the curve big")) << cap.joined();
	EXPECT_FALSE(file_exists(path)) << "no half-written curve left behind";
	remove(path.c_str());
}

}  // namespace
