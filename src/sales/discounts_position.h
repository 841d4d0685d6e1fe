#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

struct order_header_struct;

// The service and discount percents a discount kind gives one item (t_discount_items).
struct position_discount {
    bool found = false;
    int service_percent = 0;
    int discount_percent = 0;
};

// Where the recalculation finds per-item percents; a double in tests of the arithmetic.
class PositionDiscounts {
public:
    virtual ~PositionDiscounts() = default;
    virtual position_discount find(int item_id, int discount_id) = 0;
};

// The first t_discount_items row (lowest id) of the kind whose itemid is the item or the item's group
// (its s_items.parentid). A failing read is written to the diagnostic list and finds nothing.
class StoredPositionDiscounts : public PositionDiscounts {
public:
    explicit StoredPositionDiscounts(QSqlDatabase db);
    ~StoredPositionDiscounts() override;
    position_discount find(int item_id, int discount_id) override;

private:
    QSqlDatabase db_;
    // Prepared once: a recalculation asks once per line.
    std::unique_ptr<QSqlQuery> query_;
};

// A kind without per-item percents: finds nothing.
class NoPositionDiscounts : public PositionDiscounts {
public:
    position_discount find(int, int) override { return {}; }
};

// The per-item percents of the order's discount kind for an item.
position_discount find_position_discount(QSqlDatabase db, int item_id, const order_header_struct& header);
