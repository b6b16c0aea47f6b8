// The table at the end of every benchmark: each figure of the program against
// its baseline from the same run, how they compare, the goal and whether it
// is met. A missed goal is printed, not an error: the other benchmarks still run.
#pragma once

#include <string>
#include <vector>

namespace quillora::bench {

void PrintRatioHeading();
// A figure judged by subject / baseline, at most `goal`; true when met.
bool PrintRatio(const std::string& subject, const std::string& baseline, double subjectValue, double baselineValue,
                const char* unit, double goal);
// A figure judged by subject - baseline, at most `goal` in the same unit;
// true when met.
bool PrintGrowth(const std::string& subject, const std::string& baseline, double subjectValue, double baselineValue,
                 const char* unit, double goal);

// The middle value; of an even count, the mean of the two middle ones.
double Median(std::vector<double> values);

}  // namespace quillora::bench
