// A day of director work in a few minutes: plays a director session from a
// seeded random script of actions on a copy of the show directory, and
// checks after every step that the show still answers.
//
// Actions: every jump key (bar, section, start), pause and resume, loops
// (marks, the section loop, Shift+l over a mark loop), frames played on,
// and rewrites of every kind of file the director takes up (the script,
// a shader, an image, a curve, a particle description, a scene), each
// good or broken in its own ways.
//
// After every step: a frame can be drawn (the show is running, not locked
// up); a broken file was reported and left on the screen as the notice,
// and a good one was taken up without a problem. Every 50 steps: a jump to
// 0 lands at 0 with the intro running. Resident memory is sampled after
// the first 200 steps and at the end and must not grow by more than a few
// MB. Exits with 0 when every check held.
//
//     cd build/show && ../bench/director_soak [STEPS] [SEED]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "resident_memory.h"
#include "common/log.h"
#include "director/director.h"
#include "director/director_notice.h"
#include "dsys/dsys.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "vendra.h"

namespace {

double fake_now;
double read_fake_now() { return fake_now; }


std::string read_file(const std::string &path)
{
	std::string text;
	FILE *fp = fopen(path.c_str(), "rb");
	if(!fp) return text;
	char buf[65536];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
	fclose(fp);
	return text;
}

void write_file(const std::string &path, const std::string &text)
{
	FILE *fp = fopen(path.c_str(), "wb");
	if(!fp) {
		perror(path.c_str());
		exit(2);
	}
	fwrite(text.data(), 1, text.size(), fp);
	fclose(fp);
}

// A file of the show and ways of breaking it.
struct Subject {
	const char *path;
	std::string good;
	std::vector<std::string> broken;
};

unsigned failures;
#define CHECK(cond, ...) do { if(!(cond)) { failures++; fprintf(stderr, "soak: step %d: ", step); \
	fprintf(stderr, __VA_ARGS__); fputc('\n', stderr); } } while(0)

}  // namespace

int main(int argc, char **argv)
{
	int steps = argc > 1 ? atoi(argv[1]) : 3000;
	unsigned seed = argc > 2 ? (unsigned)atoi(argv[2]) : 1;
	int step = 0;

	// A copy of the show, whose files the soak rewrites.
	char tmpl[] = "/tmp/vendra_soak_XXXXXX";
	if(!mkdtemp(tmpl)) return 2;
	std::string dir = tmpl;
	if(system(("cp -r . '" + dir + "'").c_str()) != 0 || chdir(dir.c_str()) != 0) return 2;
	if(!create_graphics_context(320, 240, false)) return 1;
	// The console gets errors only; the checks read the counts.
	set_verbosity(1);
	set_scene_data_path("data/img");
	std::vector<dsys::Part *> parts;
	std::vector<std::set<std::string>> files(8);
	for(size_t i = 0; i < 8; i++) {
		parts.push_back(build_show_part(i, &files[i]));
		dsys::add_part(parts.back());
	}
	dsys::set_clock_sources(read_fake_now, 0);
	if(!dsys::start_demo()) return 1;
	DirectorSetup setup = {&parts, &files, build_show_part, "data/tunesmithy_music.cues",
			"data/tunesmithy_music.ogg", "."};
	director_start(setup);

	std::string scene = read_file("data/geom/6plat.3ds");
	std::vector<Subject> subjects = {
		{"demoscript", read_file("demoscript"),
			{"", "# nothing\n", "0 START_PART nosuch\n", "ABC START_PART intro\n10s END\n"}},
		{"sdr/tunnel_p.glsl", read_file("sdr/tunnel_p.glsl"),
			{"void main() { broken }\n", ""}},
		{"data/img/intro_bg.png", read_file("data/img/intro_bg.png"),
			{"not a picture", read_file("data/img/intro_bg.png").substr(0, 300)}},
		{"data/curves/qtrz.curve", read_file("data/curves/qtrz.curve"),
			{"curve_quelmar\nshape\nbspline\nbanana\n", ""}},
		{"data/psys/fire.psys", read_file("data/psys/fire.psys"),
			{"life: banana\n", "", "%%%\n", "tex: no_such.png\n"}},
		{"data/geom/6plat.3ds", scene, {scene.substr(0, scene.size() / 2), "garbage"}},
	};

	srand(seed);
	unsigned long t = 0;
	double rss_early = 0;
	unsigned long broken_reloads = 0, good_reloads = 0, jumps = 0;
	for(step = 1; step <= steps; step++) {
		int action = rand() % 16;
		unsigned long problems = log_problem_count();
		if(action < 6) {
			static const int keys[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_HOME, SDLK_SPACE};
			director_key(keys[action]);
			jumps++;
		} else if(action < 8) {
			SDL_SetModState(action == 7 ? KMOD_LSHIFT : KMOD_NONE);
			director_key('l');
			SDL_SetModState(KMOD_NONE);
		} else if(action < 11) {
			// Play on a little.
			t = dsys::get_demo_time();
			fake_now += 40 + rand() % 400;
		} else {
			Subject &s = subjects[rand() % subjects.size()];
			bool good = rand() % 2;
			const std::string &text = good ? s.good : s.broken[rand() % s.broken.size()];
			write_file(s.path, text);
			director_reload({s.path});
			if(good) {
				good_reloads++;
				CHECK(log_problem_count() == problems, "%s, good, reported: %s", s.path, last_log_problem());
			} else {
				broken_reloads++;
				CHECK(log_problem_count() != problems, "%s, broken, went unreported", s.path);
				CHECK(notice_text().find(s.path) != std::string::npos || notice_text().find(':') != std::string::npos,
						"%s, broken, no notice", s.path);
			}
		}

		// The show answers: a frame is drawn, or it stays on its end.
		int res = dsys::update_graphics();
		if(res != 0) {
			director_show_ended(dsys::get_demo_time());
			res = dsys::update_graphics();
		}
		CHECK(res == 0, "no frame drawn (update_graphics %d) at %lu ms", res, dsys::get_demo_time());

		if(step % 50 == 0) {
			// The good script, then a jump to 0.
			write_file("demoscript", subjects[0].good);
			director_reload({"demoscript"});
			director_key(SDLK_HOME);
			CHECK(dsys::get_demo_time() == 0, "Home landed at %lu", dsys::get_demo_time());
			CHECK(dsys::running_names().find("intro") != std::string::npos, "at 0 runs %s",
					dsys::running_names().c_str());
		}
		if(step == 200) rss_early = resident_mb();
		if(step % 500 == 0) {
			printf("step %5d: %s, %.1f MB, %lu jumps, %lu good and %lu broken reloads, %u failures\n",
					step, dsys::running_names().c_str(), resident_mb(), jumps, good_reloads,
					broken_reloads, failures);
			fflush(stdout);
		}
	}
	(void)t;

	// Everything good again: no notice is left.
	for(Subject &s : subjects) {
		write_file(s.path, s.good);
		director_reload({s.path});
	}
	CHECK(notice_text().empty(), "a notice is left: %s", notice_text().c_str());
	double rss_end = resident_mb();
	printf("resident memory: %.1f MB after 200 steps, %.1f MB after %d\n", rss_early, rss_end, steps);
#if defined(__SANITIZE_ADDRESS__)
	// The sanitizer holds freed memory back for a while to catch late uses:
	// resident memory says nothing about leaks here, its leak checker does.
	printf("(not checked under AddressSanitizer)\n");
#else
	if(steps > 200) CHECK(rss_end - rss_early < 8.0, "memory grew by %.1f MB", rss_end - rss_early);
#endif

	notice_release();
	for(dsys::Part *p : parts) delete p;
	dsys::end_demo();
	destroy_graphics_context();
	if(system(("rm -rf '" + dir + "'").c_str()) != 0) fprintf(stderr, "soak: could not remove %s\n", dir.c_str());
	printf("%s: %u failures in %d steps\n", failures ? "FAILED" : "passed", failures, steps);
	return failures ? 1 : 0;
}
