// The CDF figure as SVG: the curves of X, Y, XY and the bound (and the Grice bound) through
// the percentile points, the region where XY is faster than the bound shaded, the significant
// points starred, axes with their ticks, a legend. The same figure model as the program's.
const QuellonFigure = (() => {
  const NS = 'http://www.w3.org/2000/svg';
  const W = 1000, H = 700, plot = { left: 90, top: 60, right: 970, bottom: 620 };
  const styles = {
    X: { colour: '#1f77b4', dash: '', width: 2, label: 'X (single target 1)' },
    Y: { colour: '#2ca02c', dash: '8 5', width: 2, label: 'Y (single target 2)' },
    XY: { colour: '#d62728', dash: '', width: 3, label: 'XY (redundant targets)' },
    Bound: { colour: '#000000', dash: '10 4 2 4', width: 2, label: 'Bound (race model)' },
    Grice: { colour: '#9467bd', dash: '2 4', width: 2.5, label: 'Grice bound (race model, lower)' },
  };
  function el(name, attrs, text) {
    const node = document.createElementNS(NS, name);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function draw(model) {
    const svg = el('svg', { xmlns: NS, viewBox: `0 0 ${W} ${H}`, width: W, height: H,
                            'font-family': 'Liberation Sans, Arial, sans-serif' });
    svg.appendChild(el('rect', { x: 0, y: 0, width: W, height: H, fill: 'white' }));
    if (!model) return svg;
    const px = (x) => plot.left + (x - model.x.min) / (model.x.max - model.x.min) * (plot.right - plot.left);
    const py = (y) => plot.bottom - (y - model.y.min) / (model.y.max - model.y.min) * (plot.bottom - plot.top);
    const pts = (points) => points.map(([x, y]) => `${px(x).toFixed(2)},${py(y).toFixed(2)}`).join(' ');
    svg.appendChild(el('text', { x: W / 2, y: 35, 'text-anchor': 'middle', 'font-size': 20 }, model.title));
    for (const t of model.x.ticks) {
      svg.appendChild(el('line', { x1: px(t), x2: px(t), y1: plot.top, y2: plot.bottom, stroke: '#e1e1e1' }));
      svg.appendChild(el('text', { x: px(t), y: plot.bottom + 22, 'text-anchor': 'middle', 'font-size': 14 }, String(t)));
    }
    for (const t of model.y.ticks) {
      svg.appendChild(el('line', { x1: plot.left, x2: plot.right, y1: py(t), y2: py(t), stroke: '#e1e1e1' }));
      svg.appendChild(el('text', { x: plot.left - 10, y: py(t) + 5, 'text-anchor': 'end', 'font-size': 14 }, t.toFixed(1)));
    }
    svg.appendChild(el('rect', { x: plot.left, y: plot.top, width: plot.right - plot.left,
                                 height: plot.bottom - plot.top, fill: 'none', stroke: 'black', 'stroke-width': 1.5 }));
    svg.appendChild(el('text', { x: (plot.left + plot.right) / 2, y: H - 30, 'text-anchor': 'middle', 'font-size': 16 }, 'RT (ms)'));
    svg.appendChild(el('text', { x: 22, y: (plot.top + plot.bottom) / 2, 'text-anchor': 'middle', 'font-size': 16,
                                 transform: `rotate(-90 22 ${(plot.top + plot.bottom) / 2})` }, 'Cumulative probability'));
    for (const band of model.shaded)
      svg.appendChild(el('polygon', { points: pts(band), fill: '#d62728', 'fill-opacity': 0.2, stroke: 'none' }));
    for (const curve of model.curves) {
      const s = styles[curve.name] || styles.Bound;
      svg.appendChild(el('polyline', { points: pts(curve.points), fill: 'none', stroke: s.colour,
                                       'stroke-width': s.width, 'stroke-dasharray': s.dash, class: `curve ${curve.name}` }));
      for (const [x, y] of curve.points)
        svg.appendChild(el('circle', { cx: px(x), cy: py(y), r: 4.5, fill: 'white', stroke: s.colour, 'stroke-width': 1.5 }));
    }
    for (const [x, y] of model.marks)
      svg.appendChild(el('text', { x: px(x), y: py(y) - 10, 'text-anchor': 'middle', 'font-size': 26, class: 'star' }, '*'));
    // The legend, bottom right, where CDFs at a low probability and a long RT leave room.
    const names = model.curves.map((c) => c.name);
    const rows = names.length + 1;
    const lx = plot.right - 330, ly = plot.bottom - 12 - rows * 24 - 10;
    svg.appendChild(el('rect', { x: lx, y: ly, width: 318, height: rows * 24 + 10, fill: 'white',
                                 'fill-opacity': 0.92, stroke: '#787878' }));
    names.forEach((name, i) => {
      const s = styles[name] || styles.Bound;
      const y = ly + 17 + i * 24;
      svg.appendChild(el('line', { x1: lx + 10, x2: lx + 50, y1: y, y2: y, stroke: s.colour,
                                   'stroke-width': s.width, 'stroke-dasharray': s.dash }));
      const label = name === 'Bound' && names.includes('Grice') ? 'Miller bound (race model, upper)' : s.label;
      svg.appendChild(el('text', { x: lx + 60, y: y + 5, 'font-size': 15 }, label));
    });
    svg.appendChild(el('text', { x: lx + 30, y: ly + 17 + names.length * 24 + 9, 'text-anchor': 'middle', 'font-size': 22 }, '*'));
    svg.appendChild(el('text', { x: lx + 60, y: ly + 17 + names.length * 24 + 5, 'font-size': 15 }, 'significant (p < .05, uncorrected)'));
    return svg;
  }
  return { draw };
})();
