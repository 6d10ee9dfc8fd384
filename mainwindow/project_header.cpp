// The header at the start of every project: the version, then reserved space (3002
// reals: 157, 1, 2001 zeros, five empty containers, 1, 993 zeros); and the tags that
// the version promises further on. The first reserved real carries the parameter the
// window showed at the save (1 polarisability): 0, as in every older file, is
// resistivity.

#include <cmath>
#include <string>

#include "mainwindow/project_blocks.h"

namespace qv {

namespace {
constexpr int kFirstReservedRun = 2001;
constexpr int kSecondReservedRun = 993;
}  // namespace

std::optional<int> ProjectVersionOf(double first) {
  if (!(first >= 123.0 && first <= 1000.0)) return std::nullopt;
  return static_cast<int>(std::nearbyint(first));  // half to even
}

void WriteProjectHeader(RealWriter& out, const ProjectWriteContext& context) {
  out.Real(kProjectVersion);
  out.Real(1.0);
  out.Real(context.shownParameter == 1 ? 1.0 : 0.0);
  out.Reserved(kFirstReservedRun - 1);
  out.Strings({});
  out.Grid({});
  out.Reals({});
  out.Bytes({});
  out.Ints({});
  out.Real(1.0);
  out.Reserved(kSecondReservedRun);
}

void ReadProjectHeader(RealReader& in, ProjectReadContext& context) {
  const std::optional<int> version = ProjectVersionOf(in.Real());
  if (!version) in.Fail("not a project file");
  context.version = *version;
  in.Real();
  context.shownParameter = in.Real() == 1.0 ? 1 : 0;
  in.Skip(kFirstReservedRun - 1);
  in.Strings();
  in.Grid();
  in.Reals();
  in.Bytes();
  in.Ints();
  in.Real();
  in.Skip(kSecondReservedRun);
}

bool ReadFramingTag(RealReader& in, const ProjectReadContext& context, std::int32_t tag,
                    std::optional<std::int32_t> absent) {
  const double real = in.Real();
  const double value = std::isfinite(real) ? std::trunc(real) : 0.0;
  if (value == static_cast<double>(tag)) return true;
  if (context.version >= kProjectVersion && !(absent && value == static_cast<double>(*absent)))
    in.Fail("the tag " + std::to_string(tag) + " that files of version " +
            std::to_string(context.version) + " carry is missing");
  return false;
}

}  // namespace qv
