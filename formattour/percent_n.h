// "%n", which some C runtimes refuse until a program asks for it: one
// source a C runtime behind this header, chosen by the build.
#pragma once

void allow_percent_n();
