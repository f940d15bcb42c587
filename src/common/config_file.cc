#include "common/config_file.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

char sym_assign = '=';
char sym_comment = ';';
char seperators[257] = " \t";
// Kept for the interface; lines of any length are read whole.
int8_t max_line_len = 100;

char *config_file;  // the cleaned-up file: one logical line per option
char *cfgptr;       // read position while iterating
ConfigOption cfg_opt;

// Reads the whole stream; returns a malloc'd, terminated buffer or null.
char *read_all(FILE *fp, size_t *len)
{
	size_t size = 0, cap = 4096;
	char *buf = (char*)malloc(cap);
	if(!buf) return 0;
	size_t n;
	while((n = fread(buf + size, 1, cap - size - 1, fp)) > 0) {
		size += n;
		if(size + 1 == cap) {
			char *tmp = (char*)realloc(buf, cap * 2);
			if(!tmp) {
				free(buf);
				return 0;
			}
			buf = tmp;
			cap *= 2;
		}
	}
	if(ferror(fp)) {
		free(buf);
		return 0;
	}
	buf[size] = 0;
	*len = size;
	return buf;
}

// Cleans the text in place (the result is never longer than the input):
// empty lines and comments go, separators are dropped, and a comment that
// does not start its line leaves a line end behind.
void clean_up(char *text, size_t len)
{
	char *src = text, *end = text + len, *dst = text;
	while(src < end) {
		char *eol = (char*)memchr(src, '\n', end - src);
		char *line_end = eol ? eol : end;
		char *next = eol ? eol + 1 : end;
		// A CR before the line end belongs to the line end.
		if(eol && line_end > src && line_end[-1] == '\r') --line_end;

		if(src == line_end && eol) {
			src = next;
			continue;
		}
		bool comment = false;
		for(char *p = src; p < line_end; p++) {
			if(*p == sym_comment) {
				comment = true;
				break;
			}
			if(!*p || strchr(seperators, *p)) continue;
			*dst++ = *p;
		}
		if(comment) {
			if(*src != sym_comment) *dst++ = '\n';
		} else if(eol) {
			*dst++ = '\n';
		}
		src = next;
	}
	*dst = 0;
}

char *set_string(char *str, const char *text, size_t len)
{
	char *tmp = (char*)realloc(str, len + 1);
	if(!tmp) return 0;
	memcpy(tmp, text, len);
	tmp[len] = 0;
	return tmp;
}

void clear_option()
{
	free(cfg_opt.option);
	free(cfg_opt.str_value);
	memset(&cfg_opt, 0, sizeof cfg_opt);
}

}  // namespace

int load_config_file(const char *fname)
{
	if(!fname) return -1;
	FILE *fp = fopen(fname, "r");
	if(!fp) return -1;

	size_t len;
	char *text = read_all(fp, &len);
	fclose(fp);
	if(!text) return -1;
	clean_up(text, len);

	free(config_file);
	config_file = cfgptr = text;
	clear_option();
	return 0;
}

ConfigOption *get_next_option()
{
	if(!cfgptr || !*cfgptr) return 0;

	char *line = cfgptr;
	char *eol = strchr(line, '\n');
	size_t line_len = eol ? (size_t)(eol - line) : strlen(line);
	cfgptr = eol ? eol + 1 : line + line_len;

	char *assign = (char*)memchr(line, sym_assign, line_len);
	if(!assign) return 0;

	char *key = set_string(cfg_opt.option, line, assign - line);
	if(!key) return 0;
	cfg_opt.option = key;
	char *val = set_string(cfg_opt.str_value, assign + 1, line + line_len - assign - 1);
	if(!val) return 0;
	cfg_opt.str_value = val;

	cfg_opt.flags = 0;
	if(isdigit((unsigned char)val[0])) {
		cfg_opt.flags |= CFGOPT_INT;
		long ival = strtol(val, 0, 10);
		if(ival > INT32_MAX) ival = INT32_MAX;
		cfg_opt.int_value = (int32_t)ival;
		cfg_opt.flt_value = strtof(val, 0);
	}
	return &cfg_opt;
}

void destroy_config_parser()
{
	free(config_file);
	config_file = cfgptr = 0;
	clear_option();
}

void set_parser_state(int what, long value)
{
	switch(what) {
	case PS_AssignmentSymbol:
		sym_assign = (char)value;
		break;
	case PS_CommentSymbol:
		sym_comment = (char)value;
		break;
	case PS_Seperators: {
		const char *str = (const char*)value;
		if(!str) str = "";
		strncpy(seperators, str, sizeof seperators - 1);
		seperators[sizeof seperators - 1] = 0;
		break;
	}
	case PS_MaxLineLength:
		max_line_len = (int8_t)value;
		break;
	default:
		break;
	}
}
