// Where the C library's scanf reads a number ("%f") otherwise than C's
// letter, by which it takes the longest start of the input that is or
// begins a number, and reads none where that start is no whole number (C
// pushes back one character at most). One row a class of inputs, with the
// releases of the C libraries that depart there, what they read (a number,
// or none), and an input of the class.
//
// Releases differ: the table knows those of known_releases(), and takes one
// that it does not know to follow the letter, so that a departure there
// fails its test, which names the release.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The releases of a C library that depart: from since (none: the first
// known) up to before (none: the last known). Releases are compared a
// number at a time: 2.9 comes before 2.36.
struct departing_releases {
    char const *library; // glibc, musl, msvcrt or ucrt
    char const *since = "";
    char const *before = "";
};

// A row's functions take the input from its number on (after its blanks).
struct scanf_departure {
    char const *name;
    char const *pattern; // a regular expression, matched at the start of the input after its blanks
    std::vector<departing_releases> departing;
    char const *what;
    std::optional<float> (*reads)(std::string const &number); // the number read, or none
    char const *example;
    bool (*within)(std::string const &number) = nullptr; // where the class is narrower than its pattern
};
std::vector<scanf_departure> const &scanf_departures();

// The releases that the table was made on, "glibc 2.36" and so on.
std::vector<std::string> const &known_releases();

// Whether a row holds for a release ("glibc 2.36"): never for one that the
// table does not know.
bool departs_in(scanf_departure const &row, std::string const &release);

// The class of the input in which the C library of the programs under test,
// at its release, departs, or nullptr where it follows the letter. Within a
// class, a library may still read some inputs by the letter.
scanf_departure const *scanf_departure_of(std::string const &input);
