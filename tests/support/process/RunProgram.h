// Programs that tests run to read what the code wrote: decoders, parsers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillora {

// Runs the program with these arguments, no shell between, its standard
// output into the file; true when it exits with 0. A program that cannot be
// started fails the test, naming it.
bool RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& output = "/dev/null");

}  // namespace quillora
