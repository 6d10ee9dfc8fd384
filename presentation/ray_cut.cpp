#include "presentation/ray_cut.h"

#include "numeric/file_table.h"
#include "sections/palette_files.h"

namespace qv {

namespace {

constexpr double kBoxMargin = 1e-7;
// The file-table entry of the blanking file.
constexpr int kFileEntry = 1;

// The surface left of R, R, the surface right of R, the bottom from right to left.
arofcomplexM CutOffPath(const arofcomplexM& r, const SectionOutline& o) {
  arofcomplexM p;
  const int n = o.n();
  for (int i = 0; i <= n; ++i)
    if (o.X[i] <= r[0].re) p.Append(complex{o.X[i], o.T[i]});
  for (const complex& q : r) p.Append(q);
  for (int i = 0; i <= n; ++i)
    if (o.X[i] >= r.back().re) p.Append(complex{o.X[i], o.T[i]});
  for (int i = n; i >= 0; --i) p.Append(o.B[i]);
  return p;
}

}  // namespace

arofcomplexM RayCutKeptArea(const arofcomplexM& ray, const SectionOutline& o) {
  if (ray.IsEmpty() || !o.Usable()) return {};
  arofcomplexM p;
  for (const complex& q : ray) p.Append(q);
  for (int i = o.n(); i >= 0; --i)
    if (ray[0].re <= o.X[i] && o.X[i] <= ray.back().re) p.Append(complex{o.X[i], o.T[i]});
  p.Append(ray[0]);
  return p;
}

arofcomplexM RayCutOffArea(const arofcomplexM& ray, const SectionOutline& o) {
  if (ray.IsEmpty() || !o.Usable()) return {};
  return CutOffPath(ray, o);
}

bool SaveRayCuttingBln(const std::string& fileName, const arofcomplexM& ray,
                       const SectionOutline& o, double elevationShift) {
  if (ray.IsEmpty() || !o.Usable()) return false;
  arofcomplexM p = CutOffPath(ray, o);
  const int n = o.n();
  p.Append(complex{o.X[0] - kBoxMargin, o.zTopMin - kBoxMargin});
  p.Append(complex{o.X[n] + kBoxMargin, o.zTopMin - kBoxMargin});
  for (int i = n; i >= 0; --i) p.Append(complex{o.X[i], o.T[i]});
  for (complex& q : p) q.im = -q.im;
  // A blanking ring closes at the first repeat of its first point: inner repeats are
  // moved off it.
  for (int i = p.High() - 1; i >= 1; --i)
    if (p[i].re == p[0].re && p[i].im == p[0].im) p[i].im -= kBoxMargin;

  TextFile file;
  AssignTextFileW(file, fileName, kFileEntry);
  RewriteTextW(file, kFileEntry);
  file.WriteLine(std::to_string(p.Length()) + ",1");
  for (int i = p.High(); i >= 0; --i)
    file.WriteLine(DefaultRealText(p[i].re) + " " + DefaultRealText(p[i].im + elevationShift));
  const bool written = file.IOResult() == 0;
  CloseTextW(file, kFileEntry);
  return written && file.IOResult() == 0;
}

}  // namespace qv
