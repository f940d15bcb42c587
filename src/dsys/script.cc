#include "dsys/script.h"

#include <assert.h>
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "common/log.h"

const char *const cmd_symb[] = {
	"START_PART",
	"END_PART",
	"RENAME_PART",
	"SET_RTARGET",
	"SET_CLEAR",
	"END",
	"FX",
	0
};

namespace {

// Blanks are every white-space character, so CR-LF lines read like LF ones.
bool is_blank(char c) { return isspace((unsigned char)c) != 0; }
bool is_digit(char c) { return isdigit((unsigned char)c) != 0; }

char *skip_blanks(char *s)
{
	while(*s && is_blank(*s)) s++;
	return s;
}

char *skip_token(char *s)
{
	while(*s && !is_blank(*s)) s++;
	return s;
}

// Reads the next line whole, without its line end, and counts it. False at
// the end of the file.
bool read_line(DemoScript *ds)
{
	ssize_t len = getline(&ds->line_buf, &ds->line_cap, ds->file);
	if(len < 0) {
		if(ferror(ds->file)) {
			error("demo script %s: read error after line %ld", ds->fname, ds->line);
			clearerr(ds->file);
		}
		if(ds->line_buf) ds->line_buf[0] = 0;
		return false;
	}
	while(len > 0 && (ds->line_buf[len - 1] == '\n' || ds->line_buf[len - 1] == '\r')) {
		ds->line_buf[--len] = 0;
	}
	ds->line++;
	return true;
}

void drop_line(DemoScript *ds)
{
	ds->line_buf[0] = 0;
}

// Times saturate instead of wrapping round to an early time.
unsigned long times_1000(unsigned long t)
{
	return t > ULONG_MAX / 1000 ? ULONG_MAX : t * 1000;
}

// Reads the time at the start of a line (0 when there is none) and moves
// past it: past every digit and blank, and every 's' directly after a digit,
// each of which scales the time by 1000.
unsigned long parse_time(char **pos, const char *line_start)
{
	char *s = *pos;
	unsigned long t = is_digit(*s) ? strtoul(s, 0, 10) : 0;
	while(*s) {
		if(is_digit(*s) || is_blank(*s)) {
			s++;
		} else if(*s == 's' && s > line_start && is_digit(s[-1])) {
			t = times_1000(t);
			s++;
		} else {
			break;
		}
	}
	*pos = s;
	return t;
}

// Keeps the first invalid line of the script and why, for a caller that
// checks a script before running it.
void note_bad_line(DemoScript *ds, const char *fmt, const char *arg)
{
	if(ds->bad_line) return;
	ds->bad_line = ds->line;
	snprintf(ds->bad_reason, sizeof ds->bad_reason, fmt, arg);
}

int find_keyword(const char *word)
{
	for(int i = 0; cmd_symb[i]; i++) {
		if(strcmp(word, cmd_symb[i]) == 0) return i;
	}
	return -1;
}

std::string first_token(const char *line)
{
	const char *end = line;
	while(*end && !is_blank(*end)) end++;
	return std::string(line, end - line);
}

// An unknown keyword that is really a time gone wrong: glued to the digits
// before it ("12.5s", "3m"), or followed by a keyword of its own ("ABC
// START_PART box").
bool looks_like_bad_time(const char *line, const char *keyword, const char *args)
{
	if(keyword > line && is_digit(keyword[-1])) return true;
	std::string next = first_token(skip_blanks((char*)args));
	for(char &c : next) c = (char)toupper((unsigned char)c);
	return !next.empty() && find_keyword(next.c_str()) >= 0;
}

// Counting and splitting must agree, so both walk the tokens the same way.
int count_args(char *s)
{
	int n = 0;
	while(*(s = skip_blanks(s))) {
		n++;
		s = skip_token(s);
	}
	return n;
}

// Copies the blank-separated tokens of `s` into a null-terminated array of
// `argc` + 1 entries. Returns the number copied, or -1 when out of memory.
int split_args(char *s, char **argv, int argc)
{
	int n = 0;
	while(n < argc && *(s = skip_blanks(s))) {
		char *end = skip_token(s);
		size_t len = end - s;
		if(!(argv[n] = (char*)malloc(len + 1))) {
			while(n > 0) free(argv[--n]);
			return -1;
		}
		memcpy(argv[n], s, len);
		argv[n][len] = 0;
		n++;
		s = end;
	}
	argv[n] = 0;
	if(*skip_blanks(s)) n++;  // more tokens than counted
	return n;
}

// A script read from fp (null when opening it failed) under name, owning
// fp and text, which it frees on failure; null after an error.
DemoScript *new_script(const char *name, FILE *fp, char *text)
{
	DemoScript *ds = (DemoScript*)calloc(1, sizeof *ds);
	char *name_copy = strdup(name);
	if(!ds || !name_copy || !fp) {
		error("could not open demo script %s: out of memory", name);
		if(fp) fclose(fp);
		free(text);
		free(ds);
		free(name_copy);
		return 0;
	}
	ds->fname = name_copy;
	ds->file = fp;
	ds->text = text;
	return ds;
}

}  // namespace

DemoScript *open_script(const char *fname)
{
	if(!fname) {
		error("open_script: no file name");
		return 0;
	}
	FILE *fp = fopen(fname, "r");
	if(!fp) {
		error("could not open demo script %s: %s", fname, strerror(errno));
		return 0;
	}
	struct stat st;
	if(fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
		error("could not open demo script %s: %s", fname, strerror(EISDIR));
		fclose(fp);
		return 0;
	}

	return new_script(fname, fp, 0);
}

DemoScript *open_script_text(const char *name, const char *text)
{
	// fmemopen refuses an empty buffer; an empty line reads the same.
	size_t len = strlen(text);
	char *copy = strdup(len ? text : "\n");
	FILE *fp = copy ? fmemopen(copy, strlen(copy), "r") : 0;
	return new_script(name ? name : "(script)", fp, copy);
}

void close_script(DemoScript *ds)
{
	if(!ds) return;
	fclose(ds->file);
	free(ds->text);
	free(ds->fname);
	free(ds->line_buf);
	free(ds);
}

int get_next_command(DemoScript *ds, Command *cmd, unsigned long now)
{
	assert(ds && cmd);

	// Dropped lines are followed by the next one within the same call.
	for(;;) {
		if(!ds->line_buf || !ds->line_buf[0]) {
			if(!read_line(ds)) return -1;
		}

		char *ptr = skip_blanks(ds->line_buf);
		if(!*ptr || *ptr == '#') {
			drop_line(ds);
			continue;
		}

		// Nothing below changes the line until the command is due, so a
		// held-back line is parsed again from scratch on the next call.
		char *text = ptr;
		unsigned long time = parse_time(&ptr, ds->line_buf);
		if(!*ptr) {
			fprintf(stderr, "Skipping invalid line %ld: %s\n", ds->line, text);
			note_bad_line(ds, "no command after the time: %s", text);
			drop_line(ds);
			continue;
		}
		if(time > now) return 1;

		char *keyword = ptr;
		char *args = skip_token(keyword);
		if(*args) *args++ = 0;
		for(char *c = keyword; *c; c++) {
			*c = (char)toupper((unsigned char)*c);
		}
		int type = find_keyword(keyword);
		if(type < 0) {
			fprintf(stderr, "Skipping invalid line %ld: Unrecognized command %s\n", ds->line, keyword);
			if(looks_like_bad_time(text, keyword, args)) {
				note_bad_line(ds, "bad time %s (milliseconds, or seconds with s, as in 1500 or 12s)",
						first_token(text).c_str());
			} else {
				note_bad_line(ds, "unrecognized command %s", keyword);
			}
			drop_line(ds);
			continue;
		}

		int argc = count_args(args);
		char **argv = (char**)malloc((argc + 1) * sizeof *argv);
		int split = argv ? split_args(args, argv, argc) : -1;
		if(split < 0) {
			error("demo script %s: out of memory reading line %ld, skipping it", ds->fname, ds->line);
			free(argv);
			drop_line(ds);
			continue;
		}
		assert(split == argc);

		cmd->time = time;
		cmd->type = (CommandType)type;
		cmd->argv = argv;
		cmd->argc = argc;
		drop_line(ds);
		return 0;
	}
}

void free_command(Command *cmd)
{
	if(!cmd || !cmd->argv) return;
	for(int i = 0; cmd->argv[i]; i++) {
		free(cmd->argv[i]);
	}
	free(cmd->argv);
	cmd->argv = 0;
	cmd->argc = 0;
}

long str_to_time(const char *str)
{
	if(!str || !is_digit(*str)) return -1;

	errno = 0;
	char *end;
	long t = strtol(str, &end, 10);
	if(errno == ERANGE) return -1;
	if(*end == 's') {
		if(t > LONG_MAX / 1000) return -1;
		t *= 1000;
	}
	return t;
}
