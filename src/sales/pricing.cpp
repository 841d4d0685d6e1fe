/*
 * Computes order amounts: each line's sum, service, discount and sale sum, then the header totals,
 * then the combo elements. recalculate_order builds one fixed-sum spread from the lines' current
 * sums and runs recalculate_line over every line, adding up the totals. Only after the totals are
 * stored does it recalculate each combo, with its own spread over its elements. Percents come from
 * the header, a per-item position discount, or the line's own hand-set value.
 */
#include "sales/pricing.h"

#include <cmath>
#include <cstdlib>

#include "sales/money.h"

namespace {

// Each entry but the last gets its ratio share rounded by round_discount_whole, and the last gets
// what is left, so the shares add up to sum_value. For example, sums 100 and 50 with sum_value 30
// give ratio 0.2 and a remainder of 30 minus round_discount_whole(20). An empty list gives gross
// 0, ratio 0 and remainder sum_value.
template <class Entry>
sum_discount_spread spread_over(const std::vector<Entry>& entries, double sum_value) {
    sum_discount_spread spread;
    for (const Entry& entry : entries) {
        spread.gross += entry.sum;
    }
    // The ratio is truncated, not rounded: 10 / 30 gives 0.3333.
    spread.ratio = spread.gross == 0 ? 0 : std::trunc(sum_value / spread.gross * 10000) / 10000;
    spread.remainder = sum_value;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        spread.remainder -= round_discount_whole(spread.ratio * entries[i].sum);
    }
    return spread;
}

// 1 when a line's percent was set by hand: it is set, and it is neither the order's percent now nor the
// one the order had before its last change; -1 means no earlier percent, so every line follows.
int hand_set(int line_percent, int order_percent, int old_percent) {
    return line_percent != 0 && line_percent != order_percent && line_percent != old_percent &&
                   old_percent != -1
               ? 1
               : 0;
}

// The amounts of one line or combo element from its count, price and percents. Lines use a hand-set
// percent by absolute value (a refusal line carries negated percents and a negative count); combo
// elements use it as stored.
template <class Entry>
void compute_amounts(Entry& entry, const order_header_struct& header, int item_id, bool last,
                     const sum_discount_spread& spread, PositionDiscounts& positions,
                     bool absolute_hand_set) {
    // The sum is recomputed first, so the discount uses the new sum, while the spread's gross
    // comes from the sums before the pass.
    entry.sum = round_to_cents(entry.count * entry.price);
    double service = 0;
    double discount = 0;
    if (header.use_sum_discount == 1) {
        // When the fixed sum exceeds the gross, each entry is discounted by its whole sum.
        if (spread.gross < header.sum_value) {
            discount = entry.sum;
        } else if (last) {
            discount = spread.remainder;
        } else {
            discount = entry.sum * spread.ratio;
        }
        discount = round_discount_whole(discount);
        // In fixed-sum mode, service uses the header percent only; position discounts and hand-set
        // percents play no part.
        service = header.service_percent * entry.sum / 100;
    } else {
        int service_percent = header.service_percent;
        int discount_percent = header.discount_percent;
        if (header.use_position_discount == 1) {
            const position_discount found = positions.find(item_id, header.discount_id);
            if (found.found) {
                service_percent = found.service_percent;
                discount_percent = found.discount_percent;
            }
        }
        auto own = [&](int percent) { return absolute_hand_set ? std::abs(percent) : percent; };
        if (entry.new_service == 1) {
            service = own(entry.service_percent) * entry.sum / 100;
        } else {
            entry.service_percent = service_percent;
            service = service_percent * entry.sum / 100;
        }
        if (entry.new_discount == 1) {
            discount = own(entry.discount_percent) * entry.sum / 100;
        } else {
            entry.discount_percent = discount_percent;
            discount = discount_percent * entry.sum / 100;
        }
    }
    entry.service_sum = round_to_cents(service);
    entry.discount_sum = round_to_cents(discount);
    // A refusal line's negative count makes its sum, discount and service negative, so its sale
    // sum is negative too.
    entry.sale_sum = entry.sum - entry.discount_sum + entry.service_sum;
}

// Shows a total only when a display with a callback is given and the role shows totals. The empty
// flag is taken from the order before the pass.
class DisplayedTotal {
public:
    DisplayedTotal(const total_display* display, bool empty) : display_(display), empty_(empty) {}
    void show(double total) const {
        if (display_ && display_->show_total && total_is_shown(display_->interface, empty_)) {
            display_->show_total(total);
        }
    }

private:
    const total_display* display_;
    bool empty_;
};

}  // namespace

// Any role not listed, 0 included, never shows the total.
bool total_is_shown(int interface, bool empty_order) {
    switch (interface) {
        case 3:
        case 4:
        case 6:
        case 11:
            return true;
        case 5:
            return empty_order;
        default:
            return false;
    }
}

void recalculate_line(order_table_struct& line, const order_header_struct& header, int index,
                      const sum_discount_spread& spread, int line_count, PositionDiscounts& positions) {
    // The hand-set flags are derived again on every pass from the stored percents. A line whose
    // percent equals the header's current or old percent therefore follows the order again.
    line.new_discount = hand_set(line.discount_percent, header.discount_percent, header.old_discount);
    line.new_service = hand_set(line.service_percent, header.service_percent, header.old_service);
    compute_amounts(line, header, line.item_id, index == line_count - 1, spread, positions, true);
}

void recalculate_combo_element(complex_array& element, const order_table_struct& line,
                               const order_header_struct& header, int index,
                               const sum_discount_spread& spread, int element_count,
                               PositionDiscounts& positions) {
    // The flags are cleared after computing, so an element uses its own stored percent once and
    // then follows the order's percents.
    compute_amounts(element, header, line.item_id, index == element_count - 1, spread, positions, false);
    element.new_service = 0;
    element.new_discount = 0;
}

void recalculate_combo(order_table_struct& line, const order_header_struct& header,
                       PositionDiscounts& positions) {
    complex_array_type& elements = line.complex_array;
    // The spread is built even when the sum discount is off; compute_amounts then ignores it.
    const sum_discount_spread spread = spread_over(elements, header.sum_value);
    const int count = static_cast<int>(elements.size());
    for (int i = 0; i < count; ++i) {
        recalculate_combo_element(elements[i], line, header, i, spread, count, positions);
    }
}

void recalculate_order(order_header_struct& header, order_table_type& lines, PositionDiscounts& positions,
                       const total_display* display) {
    const DisplayedTotal shown(display, lines.empty());
    // An empty order zeroes the totals and shows 0, which role 5 displays.
    if (lines.empty()) {
        header.service_sum = 0;
        header.discount_sum = 0;
        header.total_sum = 0;
        shown.show(0);
        return;
    }
    const sum_discount_spread spread =
        header.use_sum_discount == 1 ? spread_over(lines, header.sum_value) : sum_discount_spread{};
    const int count = static_cast<int>(lines.size());
    double service_sum = 0;
    double discount_sum = 0;
    double total_sum = 0;
    for (int i = 0; i < count; ++i) {
        order_table_struct& line = lines[i];
        recalculate_line(line, header, i, spread, count, positions);
        service_sum += line.service_sum;
        discount_sum += line.discount_sum;
        total_sum += line.sale_sum;
    }
    header.service_sum = service_sum;
    header.discount_sum = discount_sum;
    header.total_sum = total_sum;
    for (order_table_struct& line : lines) {
        if (line.complex == 1) {
            // Combos run only after the header totals are stored, and they see the header as
            // updated.
            recalculate_combo(line, header, positions);
        }
    }
    shown.show(header.total_sum);
}

void recalculate_order(order_header_struct& header, order_table_type& lines, QSqlDatabase db,
                       const total_display* display) {
    // The per-item percents come from a StoredPositionDiscounts built on db, which lives only for
    // this call.
    StoredPositionDiscounts positions(std::move(db));
    recalculate_order(header, lines, positions, display);
}
