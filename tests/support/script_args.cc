/*
 * Splits a line at whitespace into owned words plus their C pointers.
 */
#include "script_args.h"

#include <sstream>

Args::Args(const std::string &line)
{
	std::istringstream in(line);
	std::string word;
	while(in >> word) words.push_back(word);
	// Filled only after words is complete, so no later push_back can move the strings these point
	// at.
	for(const std::string &w : words) ptrs.push_back(w.c_str());
	ptrs.push_back(nullptr);
}
