#pragma once

#include <QString>

// The client chosen for an order. Every number starts at 0 and every text empty (no client).
struct client_struct {
    int client_id = 0;
    QString client_name;  // "(" + points + ") " in front when the client has loyalty points
    int isgroup = 0;
    int parent_id = 0;      // the client's folder
    int price_type_id = 0;  // 0: the prices of the item cards
    QString adress;
    QString phone;
};

// The discount kind (s_discount row) chosen for an order. Every number starts at 0 (no kind).
struct discount_struct {
    int discount_id = 0;
    QString name;
    int percentvalue = 0;
    int usediscountsincafe = 0;
    int usediscountsinfastfood = 0;
    int useserviceincafe = 0;
    int servicepercent = 0;  // -1: the outlet's service percent
    int useserviceinfastfood = 0;
    int usePositionDiscount = 0;  // per-item and per-group percents of t_discount_items
    int usecertificates = 0;
    int certificateid = 0;
    int useCumulativeDiscount = 0;
    int sumForCumulativeDiscount = 0;
    int usesumdiscount = 0;
    // Kept with its cents: the order's fixed discount sum it becomes is a real amount too.
    double sumvalue = 0;
    double certificate_sum = 0;
    int use_gifts_in_cafe = 0;
    int use_gifts_in_fastfood = 0;
    int use_balance_in_fastfood = 0;
    int use_balance_in_cafe = 0;
};
