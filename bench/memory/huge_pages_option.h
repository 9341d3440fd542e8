// The suite's --huge_pages option: every block of every family on
// transparent huge pages. Off by default.
#pragma once

// Takes --huge_pages (or --huge_pages=true / =false) out of the arguments,
// which the harness would refuse, and turns huge pages on when asked. States
// in the context entry huge_pages whether they were asked for and whether the
// kernel granted them; a request the kernel refuses is said on standard error
// too, and the run goes on with ordinary pages.
void use_huge_pages_if_asked(int &argc, char **argv);
