// The demo program: all of it lives in the application library.
#include "vendra.h"

int main(int argc, char **argv)
{
	return vendra_main(argc, argv);
}
