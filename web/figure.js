// The figures as SVG, drawn from the program's own figure models (the same the windows paint):
//   cdf       the CDFs of X, Y and XY and the race-model bound (and the Grice bound) through the
//             percentile points, the region where XY is faster than the bound shaded, the
//             significant points starred;
//   capacity  each subject's capacity coefficient C(t) on a logarithmic axis, one highlighted;
//   vertical  the mean difference d(t) of the vertical test, its significant points starred.
// The legend goes to the first corner where it covers no curve, marker or star.
const QuellonFigure = (() => {
  const NS = 'http://www.w3.org/2000/svg';
  const W = 1000, H = 700;
  const Font = 'Liberation Sans, Arial, Helvetica, sans-serif';
  const CdfStyles = {
    X: { colour: '#1f77b4', dash: '', width: 2, label: 'X (single target 1)', marker: 'circle' },
    Y: { colour: '#2ca02c', dash: '8 5', width: 2, label: 'Y (single target 2)', marker: 'square' },
    XY: { colour: '#d62728', dash: '', width: 3, label: 'XY (redundant targets)', marker: 'triangle' },
    Bound: { colour: '#000000', dash: '10 4 2 4', width: 2, label: 'Bound (race model)', marker: 'diamond' },
    Grice: { colour: '#9467bd', dash: '2 4', width: 2.5, label: 'Grice bound (race model, lower)', marker: 'cross' },
  };

  function el(name, attrs, text) {
    const node = document.createElementNS(NS, name);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function tickText(v) {
    return Number.isInteger(v) ? String(v) : String(Number(v.toPrecision(6)));
  }

  // The frame: white page, title, the plot box with its grid, ticks and axis labels; returns
  // the mapping from data to page.
  function frame(svg, f) {
    const plot = { left: 95, top: f.title ? 60 : 30, right: W - 30, bottom: H - 80 };
    const ly = (y) => (f.logY ? Math.log10(y) : y);
    const px = (x) => plot.left + (x - f.x.min) / (f.x.max - f.x.min) * (plot.right - plot.left);
    const py = (y) => plot.bottom - (ly(y) - ly(f.y.min)) / (ly(f.y.max) - ly(f.y.min)) * (plot.bottom - plot.top);
    svg.appendChild(el('rect', { x: 0, y: 0, width: W, height: H, fill: 'white' }));
    if (f.title) svg.appendChild(el('text', { x: W / 2, y: 36, 'text-anchor': 'middle', 'font-size': 21 }, f.title));
    for (const t of f.x.ticks) {
      svg.appendChild(el('line', { x1: px(t), x2: px(t), y1: plot.top, y2: plot.bottom, stroke: '#e1e1e1' }));
      svg.appendChild(el('text', { x: px(t), y: plot.bottom + 22, 'text-anchor': 'middle', 'font-size': 14 }, tickText(t)));
    }
    for (const t of f.y.ticks) {
      svg.appendChild(el('line', { x1: plot.left, x2: plot.right, y1: py(t), y2: py(t), stroke: '#e1e1e1' }));
      svg.appendChild(el('text', { x: plot.left - 10, y: py(t) + 5, 'text-anchor': 'end', 'font-size': 14 },
                         f.yTickText ? f.yTickText(t) : tickText(t)));
    }
    svg.appendChild(el('rect', { x: plot.left, y: plot.top, width: plot.right - plot.left,
                                 height: plot.bottom - plot.top, fill: 'none', stroke: 'black', 'stroke-width': 1.5 }));
    svg.appendChild(el('text', { x: (plot.left + plot.right) / 2, y: H - 30, 'text-anchor': 'middle', 'font-size': 16 }, f.xLabel));
    const my = (plot.top + plot.bottom) / 2;
    svg.appendChild(el('text', { x: 24, y: my, 'text-anchor': 'middle', 'font-size': 16, transform: `rotate(-90 24 ${my})` }, f.yLabel));
    const clip = el('clipPath', { id: 'plot-area' });
    clip.appendChild(el('rect', { x: plot.left, y: plot.top, width: plot.right - plot.left, height: plot.bottom - plot.top }));
    svg.appendChild(clip);
    return { plot, px, py, occupied: [] };
  }

  // A curve through the points; its samples (every few pixels) are kept for the legend.
  function polyline(svg, map, points, style, cls) {
    const pts = points.map(([x, y]) => [map.px(x), map.py(y)]);
    svg.appendChild(el('polyline', { points: pts.map(([x, y]) => `${x.toFixed(2)},${y.toFixed(2)}`).join(' '),
                                     fill: 'none', stroke: style.colour, 'stroke-width': style.width,
                                     'stroke-dasharray': style.dash || '', 'clip-path': 'url(#plot-area)', class: cls }));
    for (let i = 1; i < pts.length; ++i) {
      const [x0, y0] = pts[i - 1], [x1, y1] = pts[i];
      const steps = Math.max(1, Math.ceil(Math.hypot(x1 - x0, y1 - y0) / 3));
      for (let k = 0; k <= steps; ++k) map.occupied.push([x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps]);
    }
    if (pts.length === 1) map.occupied.push(pts[0]);
  }

  function marker(svg, map, x, y, style) {
    const cx = map.px(x), cy = map.py(y), r = 5;
    const common = { fill: 'white', stroke: style.colour, 'stroke-width': 1.5, class: 'marker' };
    const shapes = {
      circle: () => el('circle', { cx, cy, r, ...common }),
      square: () => el('rect', { x: cx - r, y: cy - r, width: 2 * r, height: 2 * r, ...common }),
      triangle: () => el('polygon', { points: `${cx},${cy - r - 1} ${cx + r + 1},${cy + r} ${cx - r - 1},${cy + r}`, ...common }),
      diamond: () => el('polygon', { points: `${cx},${cy - r - 1} ${cx + r + 1},${cy} ${cx},${cy + r + 1} ${cx - r - 1},${cy}`, ...common }),
      cross: () => el('path', { d: `M${cx - r},${cy - r}L${cx + r},${cy + r}M${cx - r},${cy + r}L${cx + r},${cy - r}`, ...common }),
    };
    svg.appendChild((shapes[style.marker] || shapes.circle)());
    for (let dx = -r; dx <= r; dx += r) for (let dy = -r; dy <= r; dy += r) map.occupied.push([cx + dx, cy + dy]);
  }

  function star(svg, map, x, y) {
    const cx = map.px(x), cy = map.py(y) - 12;
    svg.appendChild(el('text', { x: cx, y: cy + 9, 'text-anchor': 'middle', 'font-size': 28, class: 'star' }, '*'));
    for (let dx = -8; dx <= 8; dx += 4) for (let dy = -12; dy <= 4; dy += 4) map.occupied.push([cx + dx, cy + dy]);
  }

  // The legend in the first free corner (top left, top right, bottom right, bottom left); in
  // none is free, at the corner it covers least.
  function legend(svg, map, entries) {
    const rowH = 24, width = 30 + 52 + Math.max(...entries.map((e) => e.label.length)) * 7.9;
    const height = entries.length * rowH + 12, m = 10, p = map.plot;
    const corners = [[p.left + m, p.top + m], [p.right - m - width, p.top + m],
                     [p.right - m - width, p.bottom - m - height], [p.left + m, p.bottom - m - height]];
    const covered = ([x, y]) => map.occupied.filter(([ox, oy]) => ox >= x - 3 && ox <= x + width + 3 &&
                                                                  oy >= y - 3 && oy <= y + height + 3).length;
    let best = corners[0], fewest = Infinity;
    for (const corner of corners) {
      const n = covered(corner);
      if (n < fewest) { best = corner; fewest = n; }
      if (n === 0) break;
    }
    const [lx, ly] = best;
    const g = el('g', { class: 'legend' });
    g.appendChild(el('rect', { x: lx, y: ly, width, height, fill: 'white', 'fill-opacity': 0.92, stroke: '#787878' }));
    entries.forEach((e, i) => {
      const y = ly + 18 + i * rowH;
      if (e.star) {
        g.appendChild(el('text', { x: lx + 36, y: y + 9, 'text-anchor': 'middle', 'font-size': 26 }, '*'));
      } else if (e.swatch) {
        g.appendChild(el('rect', { x: lx + 12, y: y - 7, width: 48, height: 14, fill: e.swatch, 'fill-opacity': 0.2 }));
      } else {
        g.appendChild(el('line', { x1: lx + 12, x2: lx + 60, y1: y, y2: y, stroke: e.colour,
                                   'stroke-width': e.width, 'stroke-dasharray': e.dash || '' }));
      }
      g.appendChild(el('text', { x: lx + 72, y: y + 5, 'font-size': 15 }, e.label));
    });
    svg.appendChild(g);
  }

  function newSvg(kind) {
    return el('svg', { xmlns: NS, viewBox: `0 0 ${W} ${H}`, width: W, height: H, 'font-family': Font,
                       class: `figure ${kind}` });
  }

  function drawCdf(svg, m) {
    const map = frame(svg, { title: m.title, x: m.x, y: m.y, xLabel: 'RT (ms)', yLabel: 'Cumulative probability',
                             yTickText: (t) => t.toFixed(1) });
    for (const band of m.shaded) {
      svg.appendChild(el('polygon', { points: band.map(([x, y]) => `${map.px(x).toFixed(2)},${map.py(y).toFixed(2)}`).join(' '),
                                      fill: '#d62728', 'fill-opacity': 0.2, stroke: 'none', class: 'shaded' }));
    }
    for (const curve of m.curves) {
      const s = CdfStyles[curve.name] || CdfStyles.Bound;
      polyline(svg, map, curve.points, s, `curve ${curve.name}`);
      for (const [x, y] of curve.points) marker(svg, map, x, y, s);
    }
    for (const [x, y] of m.marks) star(svg, map, x, y);
    const names = m.curves.map((c) => c.name);
    const entries = names.map((name) => {
      const s = CdfStyles[name] || CdfStyles.Bound;
      const label = name === 'Bound' && names.includes('Grice') ? 'Miller bound (race model, upper)' : s.label;
      return { ...s, label };
    });
    if (m.shaded.length) entries.push({ swatch: '#d62728', label: 'XY faster than the bound' });
    if (m.marks.length) entries.push({ star: true, label: 'significant (p < .05, uncorrected)' });
    legend(svg, map, entries);
  }

  function drawCapacity(svg, m, subject) {
    const yTicks = m.yTicks;
    const map = frame(svg, { title: m.title, x: m.x, y: { min: m.yMin, max: m.yMax, ticks: yTicks }, logY: true,
                             xLabel: 't (ms)', yLabel: 'Capacity coefficient C(t), logarithmic' });
    const thin = { colour: '#1f77b4', width: 1.5 }, bold = { colour: '#d62728', width: 3 };
    const reference = { colour: '#000000', width: 2, dash: '8 5' };
    m.subjects.forEach((points, i) => { if (i + 1 !== m.highlighted) polyline(svg, map, points, thin, 'curve subject'); });
    polyline(svg, map, [[m.x.min, 1], [m.x.max, 1]], reference, 'reference');
    if (m.highlighted > 0) polyline(svg, map, m.subjects[m.highlighted - 1], bold, 'curve highlighted');
    const entries = [{ ...thin, label: "each subject's C(t)" }];
    if (m.highlighted > 0) entries.push({ ...bold, label: `subject ${subject}` });
    entries.push({ ...reference, label: 'C = 1: unlimited capacity' });
    legend(svg, map, entries);
  }

  function drawVertical(svg, m) {
    const map = frame(svg, { title: m.title, x: m.x, y: m.y, xLabel: 't (ms)',
                             yLabel: 'd = F_XY - F_X - F_Y (+ catch-trial correction)' });
    const group = { colour: '#d62728', width: 3 }, one = { colour: '#1f77b4', width: 1.5 };
    const reference = { colour: '#000000', width: 2, dash: '8 5' };
    polyline(svg, map, [[m.x.min, 0], [m.x.max, 0]], reference, 'reference');
    if (m.subject.length) polyline(svg, map, m.subject, one, 'curve subject');
    polyline(svg, map, m.group, group, 'curve group');
    for (const [x, y] of m.group) marker(svg, map, x, y, { colour: group.colour, marker: 'circle' });
    for (const [x, y] of m.marks) star(svg, map, x, y);
    const entries = [{ ...group, label: 'mean d over the subjects' }];
    if (m.subject.length) entries.push({ ...one, label: "the chosen subject's d" });
    if (m.marks.length) entries.push({ star: true, label: 'p(max) < .05, family-wise' });
    entries.push({ ...reference, label: "d = 0: the race model's limit" });
    legend(svg, map, entries);
  }

  // The SVG of a figure model; an empty page with the reason when there is none.
  function draw(kind, model, { subject = 0 } = {}) {
    const svg = newSvg(kind);
    if (!model) {
      svg.appendChild(el('rect', { x: 0, y: 0, width: W, height: H, fill: 'white' }));
      svg.appendChild(el('text', { x: W / 2, y: H / 2, 'text-anchor': 'middle', 'font-size': 18 },
                         'No figure: the analysis has none of this kind.'));
      return svg;
    }
    if (kind === 'capacity') drawCapacity(svg, model, subject);
    else if (kind === 'vertical') drawVertical(svg, model);
    else drawCdf(svg, model);
    return svg;
  }

  // A plan's table (its CSV as -plancsv writes it): each test's power against the subjects,
  // one line per count of trials, a panel per test, the 80 % line.
  function drawPlan(csv) {
    const svg = newSvg('plan');
    svg.appendChild(el('rect', { x: 0, y: 0, width: W, height: H, fill: 'white' }));
    const lines = csv.split(/\r?\n/).filter((l) => l !== '');
    const head = lines.shift().split(',');
    const rows = lines.map((l) => Object.fromEntries(l.split(',').map((v, i) => [head[i], v])))
      .filter((r) => r.effect !== '0');
    const tests = [...new Set(rows.map((r) => r.test))];
    const counts = [...new Set(rows.map((r) => Number(r.trials)))].sort((a, b) => a - b);
    const subjects = rows.map((r) => Number(r.subjects));
    const lo = Math.min(...subjects), hi = Math.max(...subjects);
    const xMin = lo === hi ? lo - 1 : lo, xMax = lo === hi ? hi + 1 : hi;
    const colours = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b', '#e377c2',
                     '#7f7f7f', '#bcbd22', '#17becf'];
    svg.appendChild(el('text', { x: W / 2, y: 32, 'text-anchor': 'middle', 'font-size': 21 },
                       'Power of the planned tests'));
    const columns = tests.length <= 3 ? tests.length : (tests.length === 4 ? 2 : 3);
    const rowsOfPanels = Math.ceil(tests.length / columns);
    const gridRight = W - 170, panelW = (gridRight - 10) / columns, panelH = (H - 50) / rowsOfPanels;
    tests.forEach((test, i) => {
      const left = 10 + (i % columns) * panelW, top = 50 + Math.floor(i / columns) * panelH;
      const plot = { left: left + 60, top: top + 30, right: left + panelW - 15, bottom: top + panelH - 55 };
      const px = (x) => plot.left + (x - xMin) / (xMax - xMin) * (plot.right - plot.left);
      const py = (y) => plot.bottom - y * (plot.bottom - plot.top);
      const g = el('g', { class: 'panel', 'data-test': test });
      g.appendChild(el('text', { x: (plot.left + plot.right) / 2, y: top + 20, 'text-anchor': 'middle',
                                 'font-size': 16 }, test));
      for (const t of [0, 0.2, 0.4, 0.6, 0.8, 1]) {
        g.appendChild(el('line', { x1: plot.left, x2: plot.right, y1: py(t), y2: py(t), stroke: '#e1e1e1' }));
        g.appendChild(el('text', { x: plot.left - 6, y: py(t) + 4, 'text-anchor': 'end', 'font-size': 12 }, tickText(t)));
      }
      for (const s of [...new Set(subjects)].sort((a, b) => a - b)) {
        g.appendChild(el('text', { x: px(s), y: plot.bottom + 16, 'text-anchor': 'middle', 'font-size': 12 }, String(s)));
      }
      g.appendChild(el('rect', { x: plot.left, y: plot.top, width: plot.right - plot.left,
                                 height: plot.bottom - plot.top, fill: 'none', stroke: 'black', 'stroke-width': 1.5 }));
      g.appendChild(el('line', { x1: plot.left, x2: plot.right, y1: py(0.8), y2: py(0.8), stroke: 'black',
                                 'stroke-dasharray': '8 5', class: 'target' }));
      g.appendChild(el('text', { x: (plot.left + plot.right) / 2, y: plot.bottom + 36, 'text-anchor': 'middle',
                                 'font-size': 13 }, 'Subjects'));
      const my = (plot.top + plot.bottom) / 2;
      g.appendChild(el('text', { x: left + 16, y: my, 'text-anchor': 'middle', 'font-size': 13,
                                 transform: `rotate(-90 ${left + 16} ${my})` }, 'Power'));
      counts.forEach((trials, k) => {
        const points = rows.filter((r) => r.test === test && Number(r.trials) === trials)
          .map((r) => [Number(r.subjects), Number(r.power)]).sort((a, b) => a[0] - b[0]);
        const colour = colours[k % colours.length];
        g.appendChild(el('polyline', { points: points.map(([x, y]) => `${px(x).toFixed(2)},${py(y).toFixed(2)}`).join(' '),
                                       fill: 'none', stroke: colour, 'stroke-width': 2.5, class: 'curve',
                                       'data-trials': String(trials) }));
        for (const [x, y] of points) g.appendChild(el('circle', { cx: px(x), cy: py(y), r: 4, fill: colour }));
      });
      svg.appendChild(g);
    });
    const entries = counts.map((t, k) => ({ colour: colours[k % colours.length], label: `${t} trials` }));
    entries.push({ colour: 'black', dash: '8 5', label: '80 % power' });
    entries.forEach((e, k) => {
      const y = 75 + 24 * k;
      svg.appendChild(el('line', { x1: W - 155, x2: W - 120, y1: y, y2: y, stroke: e.colour, 'stroke-width': 2.5,
                                   'stroke-dasharray': e.dash || '' }));
      svg.appendChild(el('text', { x: W - 112, y: y + 5, 'font-size': 14 }, e.label));
    });
    return svg;
  }

  // The regularized incomplete beta (continued fraction), for Student's t.
  function incompleteBeta(a, b, x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    if (x > (a + 1) / (a + b + 2)) return 1 - incompleteBeta(b, a, 1 - x);
    const lgamma = (z) => {
      const g = [676.5203681218851, -1259.1392167224028, 771.32342877765313, -176.61502916214059,
                 12.507343278686905, -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7];
      if (z < 0.5) return Math.log(Math.PI / Math.abs(Math.sin(Math.PI * z))) - lgamma(1 - z);
      z -= 1;
      let s = 0.99999999999980993;
      g.forEach((c, i) => { s += c / (z + i + 1); });
      const t = z + g.length - 0.5;
      return 0.5 * Math.log(2 * Math.PI) + (z + 0.5) * Math.log(t) - t + Math.log(s);
    };
    const front = Math.exp(lgamma(a + b) - lgamma(a) - lgamma(b) + a * Math.log(x) + b * Math.log1p(-x)) / a;
    let f = 1, c = 1, d = 0;
    for (let i = 0; i <= 400; ++i) {
      const m = Math.floor(i / 2);
      const num = i === 0 ? 1 : i % 2 === 0 ? (m * (b - m) * x) / ((a + 2 * m - 1) * (a + 2 * m))
        : -((a + m) * (a + b + m) * x) / ((a + 2 * m) * (a + 2 * m + 1));
      d = 1 + num * d; if (Math.abs(d) < 1e-300) d = 1e-300; d = 1 / d;
      c = 1 + num / c; if (Math.abs(c) < 1e-300) c = 1e-300;
      f *= c * d;
      if (Math.abs(1 - c * d) < 1e-15) break;
    }
    return front * (f - 1);
  }

  // The t quantile at two-sided level alpha with df degrees of freedom, by bisection.
  function tQuantile(alpha, df) {
    let lo = 0, hi = 1000;
    for (let k = 0; k < 100; ++k) {
      const mid = (lo + hi) / 2;
      if (incompleteBeta(df / 2, 0.5, df / (df + mid * mid)) > alpha) lo = mid; else hi = mid;
    }
    return (lo + hi) / 2;
  }

  // A comparison's table (-groupcsv or -contrastcsv): each group's (level's) mean corrected
  // Bound - XY with its 95 % interval against the point; the points that differ starred.
  function drawComparison(csv) {
    const svg = newSvg('comparison');
    const lines = csv.split(/\r?\n/).filter((l) => l !== '');
    const head = lines.shift().split(',');
    const rows = lines.map((l) => Object.fromEntries(l.split(',').map((v, i) => [head[i], v])));
    const within = head.includes('d_a');
    const subjects = rows.filter((r) => r.row === 'subject' && r.point !== '');
    const points = [...new Set(subjects.map((r) => Number(r.point)))].sort((a, b) => a - b);
    const names = within ? ['A', 'B'] : [...new Set(subjects.map((r) => r.group))];
    const series = names.map((name, g) => points.map((p) => {
      const d = subjects.filter((r) => Number(r.point) === p && (within || r.group === name))
        .map((r) => Number(within ? (g === 0 ? r.d_a : r.d_b) : r.d));
      const n = d.length, mean = d.reduce((s, v) => s + v, 0) / n;
      const sd = Math.sqrt(d.reduce((s, v) => s + (v - mean) ** 2, 0) / (n - 1));
      const half = n > 1 ? tQuantile(0.05, n - 1) * sd / Math.sqrt(n) : 0;
      return { p, mean, lo: mean - half, hi: mean + half };
    }));
    const all = series.flat();
    const lo = Math.min(0, ...all.map((s) => s.lo)), hi = Math.max(0, ...all.map((s) => s.hi));
    const step = Math.pow(10, Math.floor(Math.log10((hi - lo) / 5 || 1)));
    const yMin = Math.floor(lo / step) * step, yMax = Math.ceil(hi / step) * step;
    const ticks = [];
    for (let t = yMin; t <= yMax + 1e-9; t += step * Math.ceil((yMax - yMin) / step / 6)) ticks.push(Number(t.toFixed(6)));
    const map = frame(svg, { title: 'Bias-corrected Bound − XY', x: { min: 0, max: 1, ticks: [0, 0.2, 0.4, 0.6, 0.8, 1] },
                             y: { min: yMin, max: yMax, ticks }, xLabel: 'Percentile point',
                             yLabel: 'Bound − XY, bias-corrected (ms)' });
    polyline(svg, map, [[0, 0], [1, 0]], { colour: '#000000', width: 1.5, dash: '8 5' }, 'reference');
    const colours = ['#1f77b4', '#d62728'];
    series.forEach((s, g) => {
      const style = { colour: colours[g], width: 2.5 };
      const dx = g === 0 ? -0.006 : 0.006;
      polyline(svg, map, s.map((v) => [v.p + dx, v.mean]), style, `curve group-${g}`);
      for (const v of s) {
        svg.appendChild(el('line', { x1: map.px(v.p + dx), x2: map.px(v.p + dx), y1: map.py(v.lo), y2: map.py(v.hi),
                                     stroke: colours[g], 'stroke-width': 2, class: 'interval' }));
        marker(svg, map, v.p + dx, v.mean, { colour: colours[g], marker: 'circle' });
      }
    });
    for (const r of rows.filter((r) => r.row === 'comparison' && r.point !== '' && Number(r.p_fwer) < 0.05))
      star(svg, map, Number(r.point), yMax);
    const labelOf = (g) => within ? `level ${g === 0 ? 'A' : 'B'}` : names[g];
    legend(svg, map, [{ colour: colours[0], width: 2.5, label: `${labelOf(0)}: mean, 95 % interval` },
                      { colour: colours[1], width: 2.5, label: `${labelOf(1)}: mean, 95 % interval` },
                      { colour: '#000000', width: 1.5, dash: '8 5', label: '0: no violation' }]);
    return svg;
  }

  return { draw, drawPlan, drawComparison };
})();
