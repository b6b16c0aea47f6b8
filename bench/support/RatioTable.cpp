#include "bench/support/RatioTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillora::bench {

namespace {

// The text padded with spaces to `columns` on a terminal: a character of
// three UTF-8 bytes (CJK here) takes two columns, any other one.
std::string Padded(const std::string& text, std::size_t columns) {
  std::size_t used = 0;
  for (const char byte : text) {
    const auto unit = static_cast<unsigned char>(byte);
    if ((unit & 0xC0) != 0x80) used += (unit & 0xF0) == 0xE0 ? 2 : 1;
  }
  return used >= columns ? text : text + std::string(columns - used, ' ');
}

// Three decimals for a small figure (a fraction of a millisecond), one for a large one.
int Decimals(double value) { return std::abs(value) < 100 ? 3 : 1; }

bool PrintLine(const std::string& subject, const std::string& baseline, double subjectValue, double baselineValue,
               const char* unit, const std::string& judged, bool met) {
  std::printf("%s %s %10.*f %-3s %10.*f %-3s %s %s\n", Padded(subject, 44).c_str(), Padded(baseline, 36).c_str(),
              Decimals(subjectValue), subjectValue, unit, Decimals(baselineValue), baselineValue, unit, judged.c_str(),
              met ? "met" : "MISSED");
  std::fflush(stdout);
  return met;
}

// The ratio or the growth, and the goal, in their columns.
std::string Judged(const char* format, double value, double goal) {
  char text[32];
  std::snprintf(text, sizeof text, format, value, goal);
  return text;
}

}  // namespace

void PrintRatioHeading() {
  std::printf("\n%-44s %-36s %14s %14s %8s %6s\n", "subject", "baseline", "subject", "baseline", "ratio", "goal");
}

bool PrintRatio(const std::string& subject, const std::string& baseline, double subjectValue, double baselineValue,
                const char* unit, double goal) {
  const double ratio = subjectValue / baselineValue;
  return PrintLine(subject, baseline, subjectValue, baselineValue, unit, Judged("%8.3f %6.2f", ratio, goal),
                   ratio <= goal);
}

bool PrintGrowth(const std::string& subject, const std::string& baseline, double subjectValue, double baselineValue,
                 const char* unit, double goal) {
  const double growth = subjectValue - baselineValue;
  return PrintLine(subject, baseline, subjectValue, baselineValue, unit,
                   Judged("%+8.3f %6.2f", growth, goal) + " " + unit + " more at most,", growth <= goal);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace quillora::bench
