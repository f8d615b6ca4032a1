/*
 * Lays the parts of an analysis result out as named tables, stored column by column. A function
 * for each part declares its columns on a Builder, adds rows in the same order and takes the table
 * with Done(); parts that can give two tables append to the caller's list instead. ResultTables
 * runs them in a fixed order and leaves out the optional analyses that did not run. Subjects and
 * points, indexed from 0 in the result, are numbered from 1 in the tables.
 */
#include "quellon/result_tables.h"

#include <cmath>

namespace quellon {

namespace {

using Kind = ResultColumn::Kind;

// A table being filled column by column, row by row.
class Builder {
 public:
  explicit Builder(std::string name) { table_.name = std::move(name); }
  // Declare the columns before the first Row, which addresses them by position. A column starts
  // with both its lists empty, and Put fills them.
  Builder& Column(std::string name, Kind kind = Kind::Number) {
    table_.columns.push_back({std::move(name), kind, {}, {}});
    return *this;
  }
  // Appends one row, a value per column in order: numbers and texts.
  template <typename... Values>
  void Row(const Values&... values) {
    // The comma fold runs from left to right, so k++ pairs the first value with the first column
    // and so on. Values and columns must match in number: one value too many goes beyond the last
    // column, one too few leaves columns of unequal length.
    std::size_t k = 0;
    (Put(table_.columns[k++], values), ...);
  }
  Builder& Number(std::string name, double value) {
    table_.numbers.emplace_back(std::move(name), value);
    return *this;
  }
  Builder& Text(std::string name, std::string value) {
    table_.texts.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // Moves the table out, so this must be the last call on a Builder.
  ResultTable Done() { return std::move(table_); }

 private:
  // The type of the value picks the list, not the column's Kind, so a Text column must be given
  // text.
  static void Put(ResultColumn& c, const std::string& text) { c.texts.push_back(text); }
  // Without this overload a literal such as "A_bc" would match the template below, whose cast to
  // double does not compile.
  static void Put(ResultColumn& c, const char* text) { c.texts.emplace_back(text); }
  template <typename Number>
  static void Put(ResultColumn& c, Number value) {
    // Indexes, counts and flags are stored as double too.
    c.numbers.push_back(static_cast<double>(value));
  }
  ResultTable table_;
};

// There may be fewer labels than subjects; the row then gets an empty text, which keeps the
// columns equally long.
std::string LabelOf(const AnalysisResult& r, std::size_t s) {
  return s < r.labels.size() ? r.labels[s] : std::string();
}

ResultTable Points(const AnalysisResult& r) {
  Builder b("points");
  b.Column("point", Kind::Integer).Column("percentile").Column("x").Column("y").Column("xy");
  b.Column("bound").Column("t").Column("p").Column("significant", Kind::Logical);
  // `pcts` sets the number of rows; the vectors read beside it need at least as many elements.
  for (std::size_t i = 0; i < r.pcts.size(); ++i) {
    const PointValues& m = r.means[i];
    b.Row(i + 1, r.pcts[i], m.x, m.y, m.xy, m.bound, r.tValues[i], r.pValues[i],
          r.significant[i] ? 1 : 0);
  }
  return b.Done();
}

ResultTable Subjects(const AnalysisResult& r) {
  Builder b("subjects");
  b.Column("subject", Kind::Integer).Column("label", Kind::Text).Column("point", Kind::Integer);
  b.Column("percentile").Column("x").Column("y").Column("xy").Column("bound");
  // Long form, one row per subject and point: 20 subjects with 10 points give 200 rows, the point
  // changing fastest.
  for (std::size_t s = 0; s < r.subjects.size(); ++s)
    for (std::size_t i = 0; i < r.pcts.size(); ++i) {
      const PointValues& v = r.subjects[s][i];
      b.Row(s + 1, LabelOf(r, s), i + 1, r.pcts[i], v.x, v.y, v.xy, v.bound);
    }
  return b.Done();
}

ResultTable Violations(const AnalysisResult& r) {
  Builder b("violations");
  b.Column("subject", Kind::Integer).Column("label", Kind::Text).Column("violation");
  for (std::size_t s = 0; s < r.violations.size(); ++s)
    b.Row(s + 1, LabelOf(r, s), r.violations[s]);
  return b.Done();
}

ResultTable Permutation(const AnalysisResult& r) {
  const PermutationResult& p = r.permutation;
  Builder b("permutation");
  b.Column("point", Kind::Integer).Column("percentile").Column("tested", Kind::Logical);
  b.Column("t").Column("p");
  // Points that were not tested keep their row, with 0 in "tested", so row i is the same point as
  // in the table "points".
  for (std::size_t i = 0; i < r.pcts.size(); ++i)
    b.Row(i + 1, r.pcts[i], p.tested[i] ? 1 : 0, p.t[i], p.p[i]);
  // Values of the test as a whole are stored beside the columns, not repeated in each row.
  b.Number("overall_p", p.overallP)
      .Number("sign_vectors", static_cast<double>(p.signVectors))
      .Number("exact", p.exact ? 1 : 0);
  return b.Done();
}

ResultTable Grice(const AnalysisResult& r) {
  const GriceResult& g = r.grice;
  Builder b("grice");
  b.Column("point", Kind::Integer).Column("percentile").Column("bound").Column("xy");
  b.Column("t").Column("p").Column("significant", Kind::Logical);
  for (std::size_t i = 0; i < r.pcts.size(); ++i)
    b.Row(i + 1, r.pcts[i], g.mean[i], g.xy[i], g.t[i], g.p[i], g.significant[i] ? 1 : 0);
  return b.Done();
}

void Capacity(const AnalysisResult& r, std::vector<ResultTable>& tables) {
  const CapacityResult& c = r.capacity;
  Builder b("capacity");
  b.Column("subject", Kind::Integer).Column("label", Kind::Text).Column("z").Column("p");
  Builder curves("capacity_curves");
  curves.Column("subject", Kind::Integer).Column("t").Column("c");
  // One pass fills two tables of different length: a row per subject in "capacity", a row per
  // curve point in "capacity_curves", linked by the subject number.
  for (std::size_t s = 0; s < c.subjects.size(); ++s) {
    b.Row(s + 1, LabelOf(r, s), c.subjects[s].test.z, c.subjects[s].test.p);
    for (const CapacityPoint& point : c.subjects[s].curve) curves.Row(s + 1, point.t, point.c);
  }
  b.Number("group_z", c.group.z).Number("group_p", c.group.p);
  b.Text("design", c.andDesign ? "and" : "or");
  tables.push_back(b.Done());
  tables.push_back(curves.Done());
}

void Vertical(const AnalysisResult& r, std::vector<ResultTable>& tables) {
  const VerticalResult& v = r.vertical;
  Builder b("vertical");
  b.Column("point", Kind::Integer).Column("probability").Column("mean_time").Column("mean_d");
  b.Column("t").Column("p_fwer");
  // Runs over this test's own probabilities in v.p, not over r.pcts, so "point" does not number
  // the same points as in the table "points".
  for (std::size_t k = 0; k < v.p.size(); ++k)
    b.Row(k + 1, v.p[k], v.meanTime[k], v.meanD[k], v.t[k], v.pFwer[k]);
  b.Number("overall_p", v.overallP)
      .Number("sign_vectors", static_cast<double>(v.signVectors))
      .Number("catch_subjects", v.catchSubjects);
  Builder subjects("vertical_subjects");
  subjects.Column("subject", Kind::Integer).Column("label", Kind::Text);
  subjects.Column("point", Kind::Integer).Column("probability").Column("time").Column("d");
  for (std::size_t s = 0; s < v.times.size(); ++s)
    for (std::size_t k = 0; k < v.p.size(); ++k)
      subjects.Row(s + 1, LabelOf(r, s), k + 1, v.p[k], v.times[s][k], v.d[s][k]);
  tables.push_back(b.Done());
  tables.push_back(subjects.Done());
}

ResultTable Single(const AnalysisResult& r) {
  Builder b("single");
  b.Column("subject", Kind::Integer).Column("label", Kind::Text).Column("tested", Kind::Logical);
  // These two loops add ten columns to the three above, in the order in which Row gives its 13
  // values below; a change to one needs the other.
  for (const char* name : {"n_x", "n_y", "n_xy"}) b.Column(name, Kind::Integer);
  for (const char* name : {"d", "t", "f_xy", "bound", "p", "a_plus", "p_area"}) b.Column(name);
  // NaN marks a statistic that is missing, where 0 would read as a result.
  const double nan = std::nan("");
  for (std::size_t s = 0; s < r.single.subjects.size(); ++s) {
    const SingleSubjectResult& x = r.single.subjects[s];
    // A subject not tested alone has its counts and no statistics.
    const auto shown = [&](double value) { return x.tested ? value : nan; };
    b.Row(s + 1, LabelOf(r, s), x.tested ? 1 : 0, x.nX, x.nY, x.nXY, shown(x.d), shown(x.t),
          shown(x.fXY), shown(x.bound), shown(x.p), shown(x.aPlus), shown(x.pArea));
  }
  b.Number("resamples", r.single.settings.resamples);
  return b.Done();
}

void Area(const AnalysisResult& r, std::vector<ResultTable>& tables) {
  const AreaResult& a = r.area;
  Builder b("area");
  b.Column("subject", Kind::Integer).Column("label", Kind::Text);
  for (const char* name : {"a", "a_plus", "a_minus", "delta", "a_bc", "mean_bound", "mean_xy"})
    b.Column(name);
  for (std::size_t s = 0; s < a.subjects.size(); ++s) {
    const AreaSubjectResult& x = a.subjects[s];
    b.Row(s + 1, LabelOf(r, s), x.a, x.aPlus, x.aMinus, x.delta, x.aBc, x.meanBound, x.meanXY);
  }
  tables.push_back(b.Done());
  // The tests across subjects need two of them.
  if (a.subjects.size() < 2) return;
  // The number of sign vectors and the exact flag belong to these tests, so with fewer than two
  // subjects they are left out with the table.
  Builder tests("area_tests");
  tests.Column("statistic", Kind::Text).Column("mean").Column("t").Column("p_t");
  tests.Column("p_signflip");
  tests.Row("A", a.a.mean, a.a.t, a.a.pT, a.a.pSignFlip);
  tests.Row("A_bc", a.aBc.mean, a.aBc.t, a.aBc.pT, a.aBc.pSignFlip);
  tests.Number("sign_vectors", static_cast<double>(a.signVectors)).Number("exact", a.exact);
  tables.push_back(tests.Done());
}

void Calibrated(const AnalysisResult& r, std::vector<ResultTable>& tables) {
  const CalibratedResult& c = r.calibrated;
  Builder b("calibrated");
  b.Column("point", Kind::Integer).Column("percentile").Column("tested", Kind::Logical);
  b.Column("bound").Column("bias").Column("t").Column("p");
  for (std::size_t i = 0; i < r.pcts.size(); ++i)
    b.Row(i + 1, r.pcts[i], c.tested[i] ? 1 : 0, c.bound[i], c.bias[i], c.t[i], c.p[i]);
  b.Number("overall_p", c.overallP).Number("resamples", c.settings.resamples);
  Builder subjects("calibrated_subjects");
  subjects.Column("subject", Kind::Integer).Column("label", Kind::Text);
  subjects.Column("point", Kind::Integer).Column("percentile").Column("bound");
  for (std::size_t s = 0; s < c.subjects.size(); ++s)
    for (std::size_t i = 0; i < r.pcts.size(); ++i)
      subjects.Row(s + 1, LabelOf(r, s), i + 1, r.pcts[i], c.subjects[s][i]);
  tables.push_back(b.Done());
  tables.push_back(subjects.Done());
}

}  // namespace

std::vector<ResultTable> ResultTables(const AnalysisResult& r) {
  std::vector<ResultTable> tables;
  // A result that is not ok gives an empty list, and none of its vectors are read.
  if (!r.ok) return tables;
  tables.push_back(Points(r));
  tables.push_back(Subjects(r));
  tables.push_back(Violations(r));
  if (r.permutation.ran) tables.push_back(Permutation(r));
  if (r.grice.ran) tables.push_back(Grice(r));
  // Capacity, Vertical and Calibrated append two tables and Area one or two, so a table's place in
  // the list depends on what ran; its name identifies it.
  if (r.capacity.ran) Capacity(r, tables);
  if (r.vertical.ran) Vertical(r, tables);
  if (r.single.ran) tables.push_back(Single(r));
  if (r.area.ran) Area(r, tables);
  if (r.calibrated.ran) Calibrated(r, tables);
  return tables;
}

}  // namespace quellon
