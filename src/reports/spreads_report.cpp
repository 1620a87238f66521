// The spreads report of a security priced against a yield curve.
#include "reports/spreads_report.h"

#include <cmath>
#include <cstdio>

#include "reports/report_buffer.h"

void SetSpreadsDisplay(const calc_state& s, const curve_set& curve, const spread_figures& f,
                       report_buffer& r) {
    append_text(r, " ");
    append_text(r, "SPREADS TO THE CURVE");
    append_text(r, " ");
    const bool par = curve.curve.kind == curve_par;
    append_line(r, "  Maturity:  %d/%d/%d", s.maturity.month, s.maturity.day, s.maturity.year);
    append_line(r, par ? "  Curve Par Yield:  %.4f%%" : "  Implied Par Yield:  %.4f%%",
                f.curve_yield * 100.0);
    append_line(r, "  Curve Zero Rate:  %.4f%%", f.zero_rate * 100.0);
    append_text(r, " ");
    append_line(r, "  G-Spread:  %.2f bp", f.g_spread);
    if (f.to_worst) append_line(r, "  G-Spread to Worst:  %.2f bp", f.g_spread_to_worst);
    append_line(r, "  Z-Spread:  %.6f bp", f.z_spread);
    append_text(r, " ");
    append_line(r, "  Curve Duration:  %.6f", f.curve_duration);
    append_text(r, " ");
    append_text(r, "  Key Rates   Tenor         Yield     Duration");
    double sum = 0;
    for (std::size_t i = 0; i < f.key_rates.size(); ++i) {
        // A node the flows do not reach shows 0, not the sign of a rounding residue.
        const double shown = std::fabs(f.key_rates[i]) < 5e-7 ? 0.0 : f.key_rates[i];
        char line[report_line_size];
        std::snprintf(line, sizeof line, "              %-10.10s %8.4f%% %11.6f", curve.labels[i].c_str(),
                      curve.curve.nodes[i].yield * 100.0, shown);
        append_text(r, line);
        sum += f.key_rates[i];
    }
    append_line(r, "              Sum                  %11.6f", sum);
}
