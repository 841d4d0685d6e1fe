-- table: c_key_bindings
-- Not unique on (form, key_system): one default binding shares its key code with another.
CREATE TABLE `c_key_bindings` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `key_name`   varchar(255),
  `key_value`  varchar(50),
  `key_system` varchar(50) COLLATE utf8mb4_bin,
  `form`       varchar(50) COLLATE utf8mb4_bin,
  `action`     varchar(100) COLLATE utf8mb4_bin,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `c_key_bindings_form_key_system_idx` ON `c_key_bindings` (`form`, `key_system`);

-- table: p_interface_statistic
CREATE TABLE `p_interface_statistic` (
  `id`             int NOT NULL AUTO_INCREMENT,
  `interface_name` varchar(255),
  `interface`      int,
  `lastaction`     datetime,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `p_interface_statistic_interface_idx` ON `p_interface_statistic` (`interface`);

-- table: t_workplace
-- Same columns as the table the terminal creates for itself when it is missing,
-- plus use_webkassa. lastaction holds Unix seconds.
CREATE TABLE `t_workplace` (
  `id`             int NOT NULL AUTO_INCREMENT,
  `workplaceid`    int NOT NULL,
  `login`          varchar(255) COLLATE utf8mb4_bin,
  `password`       varchar(255) COLLATE utf8mb4_bin,
  `isonline`       int,
  `lastaction`     int,
  `cashid`         int,
  `bankid`         int,
  `smartpay_token` varchar(512),
  `use_webkassa`   tinyint(1) NOT NULL DEFAULT 0,
  `typeinoutid`    int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `t_workplace_workplaceid_idx` ON `t_workplace` (`workplaceid`);

-- table: z_strange_actions
CREATE TABLE `z_strange_actions` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `descr`       varchar(255),
  `orderid`     int,
  `itemid`      int DEFAULT 0,
  `dt`          datetime,
  `order_value` double,
  `action`      int,
  `change_id`   int,
  `empid`       int,
  `idlink`      varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `z_strange_actions_orderid_action_idx` ON `z_strange_actions` (`orderid`, `action`);
CREATE INDEX `z_strange_actions_idlink_idx` ON `z_strange_actions` (`idlink`);

-- table: z_manage_msg
CREATE TABLE `z_manage_msg` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `workplace_id` int,
  `change_id`    int,
  `title_msg`    varchar(255),
  `msg`          text,
  `dt`           datetime,
  `idlink`       varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `z_manage_msg_idlink_idx` ON `z_manage_msg` (`idlink`);

-- table: d_order
-- idout is a number kept as text. idlink and idlink_online are NULL until the
-- cloud has the current state of the order (closed and open order uploads).
CREATE TABLE `d_order` (
  `id`                int NOT NULL AUTO_INCREMENT,
  `idout`             varchar(50),
  `creationdt`        datetime,
  `dtclose`           datetime DEFAULT NULL,
  `t_certificate_id`  int DEFAULT 0,
  `parentid`          int DEFAULT 0,
  `changeid`          int,
  `employeeid`        int DEFAULT 0,
  `clientid`          int,
  `objectid`          int DEFAULT 0,
  `discountid`        int DEFAULT 0,
  `servicepercent`    int DEFAULT 0,
  `discountpercent`   int DEFAULT 0,
  `discountsum`       double DEFAULT 0,
  `servicesum`        double DEFAULT 0,
  `guestcount`        int DEFAULT 1,
  `totalsum`          double DEFAULT 0,
  `sumfromclient`     double DEFAULT 0,
  `paymentid`         int,
  `idautomated_point` int,
  `wpid`              int,
  `note`              text,
  `printed`           int DEFAULT 0,
  `closed`            int DEFAULT 0,
  `barcode`           varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `emp_pay`           int,
  `idlink`            varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `idlink_online`     varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `request_id`        int DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `d_order_changeid_idout_idx` ON `d_order` (`changeid`, `idout`);
CREATE INDEX `d_order_idlink_idx` ON `d_order` (`idlink`);
CREATE INDEX `d_order_idlink_online_idx` ON `d_order` (`idlink_online`);
CREATE INDEX `d_order_barcode_idx` ON `d_order` (`barcode`);
CREATE INDEX `d_order_parentid_idx` ON `d_order` (`parentid`);

-- table: d_order_temp
CREATE TABLE `d_order_temp` (
  `id`                int NOT NULL AUTO_INCREMENT,
  `idout`             varchar(50),
  `creationdt`        datetime,
  `dtclose`           datetime DEFAULT NULL,
  `t_certificate_id`  int DEFAULT 0,
  `parentid`          int DEFAULT 0,
  `changeid`          int,
  `employeeid`        int DEFAULT 0,
  `clientid`          int,
  `objectid`          int DEFAULT 0,
  `discountid`        int DEFAULT 0,
  `servicepercent`    int DEFAULT 0,
  `discountpercent`   int DEFAULT 0,
  `discountsum`       double DEFAULT 0,
  `servicesum`        double DEFAULT 0,
  `guestcount`        int DEFAULT 1,
  `totalsum`          double DEFAULT 0,
  `sumfromclient`     double DEFAULT 0,
  `paymentid`         int,
  `idautomated_point` int,
  `wpid`              int,
  `note`              text,
  `printed`           int DEFAULT 0,
  `closed`            int DEFAULT 0,
  `barcode`           varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `emp_pay`           int,
  `idlink`            varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `idlink_online`     varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `request_id`        int DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `d_order_temp_changeid_idout_idx` ON `d_order_temp` (`changeid`, `idout`);

-- table: t_order
-- parentid, printed, complex default to 0 because line inserts leave them out.
-- coocked is the kitchen stage, or minus the refused line id on a refusal line.
CREATE TABLE `t_order` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `dt`          datetime,
  `orderid`     int,
  `parentid`    int DEFAULT 0,
  `itemid`      int,
  `note`        text,
  `printerid`   int DEFAULT 0,
  `complex`     int DEFAULT 0,
  `price`       double,
  `sum`         double,
  `quantity`    double,
  `servicesum`  double DEFAULT 0,
  `discountsum` double DEFAULT 0,
  `salesum`     double,
  `printed`     int DEFAULT 0,
  `measure_id`  int DEFAULT 0,
  `coocked`     int DEFAULT 0,
  `idlink`      varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_order_orderid_parentid_idx` ON `t_order` (`orderid`, `parentid`);
CREATE INDEX `t_order_parentid_idx` ON `t_order` (`parentid`);
CREATE INDEX `t_order_printerid_idx` ON `t_order` (`printerid`);

-- table: t_order_temp
CREATE TABLE `t_order_temp` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `dt`          datetime,
  `orderid`     int,
  `parentid`    int DEFAULT 0,
  `itemid`      int,
  `note`        text,
  `printerid`   int DEFAULT 0,
  `complex`     int DEFAULT 0,
  `price`       double,
  `sum`         double,
  `quantity`    double,
  `servicesum`  double DEFAULT 0,
  `discountsum` double DEFAULT 0,
  `salesum`     double,
  `printed`     int DEFAULT 0,
  `measure_id`  int DEFAULT 0,
  `coocked`     int DEFAULT 0,
  `idlink`      varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_order_temp_orderid_parentid_idx` ON `t_order_temp` (`orderid`, `parentid`);

-- table: t_order_price_type
-- pricetypeid holds a payment type (s_types_of_payment.id).
CREATE TABLE `t_order_price_type` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `isgroup`     int,
  `orderid`     int,
  `pricetypeid` int,
  `sum`         double,
  `sum_client`  double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_order_price_type_orderid_idx` ON `t_order_price_type` (`orderid`);

-- table: d_ofd_numbers
CREATE TABLE `d_ofd_numbers` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `order_id`   int,
  `ofd_number` varchar(255) COLLATE utf8mb4_bin,
  `cash_type`  varchar(50) COLLATE utf8mb4_bin,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `d_ofd_numbers_order_id_idx` ON `d_ofd_numbers` (`order_id`);

-- table: r_print_order
CREATE TABLE `r_print_order` (
  `id`      int NOT NULL AUTO_INCREMENT,
  `orderid` int,
  `status`  int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: d_stop_list
-- menu_item_id holds an s_items.id.
CREATE TABLE `d_stop_list` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `menu_item_id` int,
  `employeeid`   int,
  `apid`         int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `d_stop_list_menu_item_id_idx` ON `d_stop_list` (`menu_item_id`);

-- table: d_changes
CREATE TABLE `d_changes` (
  `id`                int NOT NULL AUTO_INCREMENT,
  `dtopen`            datetime,
  `dtclosed`          datetime DEFAULT NULL,
  `closed`            int DEFAULT 0,
  `employeeid`        int,
  `idautomated_point` int,
  `idworkplace`       int,
  `note`              text,
  `idlink`            varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `d_changes_idautomated_point_id_idx` ON `d_changes` (`idautomated_point`, `id`);
CREATE INDEX `d_changes_idlink_idx` ON `d_changes` (`idlink`);

-- table: d_cash_income
-- Only the greatest idout is ever read, so it is numeric.
CREATE TABLE `d_cash_income` (
  `id`    int NOT NULL AUTO_INCREMENT,
  `idout` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: temp_cash
-- Report rows are inserted by column name and the key fills itself.
CREATE TABLE `temp_cash` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `cashid`     int,
  `cashname`   varchar(255),
  `inout_type` int,
  `inout_name` varchar(255),
  `sum_start`  double,
  `sum_in`     double,
  `sum_out`    double,
  `sum_end`    double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: temp_dep
CREATE TABLE `temp_dep` (
  `id`        int NOT NULL AUTO_INCREMENT,
  `clid`      int,
  `fio`       varchar(255),
  `employ`    varchar(255),
  `depos`     double,
  `fromfront` int,
  `dtime`     datetime,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_automated_point
-- pwd* columns hold a password digest, an empty text or the text Null.
CREATE TABLE `s_automated_point` (
  `id`                              int NOT NULL AUTO_INCREMENT,
  `name`                            varchar(255),
  `menuid`                          int DEFAULT 0,
  `menu_root_id`                    int DEFAULT 0,
  `cashid`                          int,
  `slipid`                          int,
  `cashclientid`                    int,
  `slipclientid`                    int,
  `servicepercent`                  int DEFAULT 0,
  `useservicepercent`               int DEFAULT 0,
  `printsubord`                     int DEFAULT 0,
  `printsubordinfastfood`           int DEFAULT 0,
  `printorder`                      int DEFAULT 0,
  `printorderpay`                   int DEFAULT 0,
  `zreportonclose`                  int DEFAULT 0,
  `useFR`                           int DEFAULT 0,
  `askCount`                        int DEFAULT 0,
  `pwdexit`                         varchar(255) COLLATE utf8mb4_bin,
  `uselocation`                     int DEFAULT 0,
  `useTableDesign`                  int DEFAULT 0,
  `usechoosetable`                  int DEFAULT 0,
  `askguestcount`                   int DEFAULT 0,
  `waitercantakepayment`            int DEFAULT 0,
  `useCumulativeSystem`             int DEFAULT 0,
  `delete_orders`                   int DEFAULT 0,
  `SearchInMenu`                    int DEFAULT 0,
  `warehouseid`                     int DEFAULT 0,
  `with_gifts`                      int DEFAULT 0,
  `giftpaytype`                     int,
  `warn_about_remains`              int DEFAULT 0,
  `blockZeroSale`                   int DEFAULT 0,
  `useChangePrice`                  int DEFAULT 0,
  `alwaysUseNote`                   int DEFAULT 0,
  `old_price_id`                    int DEFAULT 0,
  `jTimeStart`                      datetime,
  `jTimeEnd`                        datetime,
  `not_allow_negative_remains_sale` int DEFAULT 0,
  `materialsSumMoreServiceSum`      int DEFAULT 0,
  `defaultFolderDuringAddClient`    int DEFAULT 0,
  `useURV`                          int DEFAULT 0,
  `idpointurv`                      int DEFAULT 0,
  `buy_price_id`                    int DEFAULT 0,
  `sell_price_id`                   int DEFAULT 0,
  `switchOffCompAfterClose`         int DEFAULT 0,
  `rememberAboutDiscount`           int DEFAULT 0,
  `cash_can_change_order`           int DEFAULT 0,
  `choose_price_type_front`         int DEFAULT 0,
  `allowdividepaytype`              int DEFAULT 0,
  `cumulativeTypePay`               int,
  `nameForPrint`                    varchar(255),
  `infostring`                      varchar(255),
  `organisation`                    int,
  `pwdDeleteFromOrder`              varchar(255) COLLATE utf8mb4_bin,
  `pwdrefuse`                       varchar(255) COLLATE utf8mb4_bin,
  `pwdDiscount`                     varchar(255) COLLATE utf8mb4_bin,
  `pwdservicepercent`               varchar(255) COLLATE utf8mb4_bin,
  `pwdclient`                       varchar(255) COLLATE utf8mb4_bin,
  `pwdDivide`                       varchar(255) COLLATE utf8mb4_bin,
  `pwdreturn`                       varchar(255) COLLATE utf8mb4_bin,
  `pwdStopList`                     varchar(255) COLLATE utf8mb4_bin,
  `pwdorderunlock`                  varchar(255) COLLATE utf8mb4_bin,
  `pwdReportItogoviyReport`         varchar(255) COLLATE utf8mb4_bin,
  `pwdReportAktReal`                varchar(255) COLLATE utf8mb4_bin,
  `pwdReportMaterial`               varchar(255) COLLATE utf8mb4_bin,
  `pwdReportRemains`                varchar(255) COLLATE utf8mb4_bin,
  `pwdChangePrice`                  varchar(255) COLLATE utf8mb4_bin,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_employee
-- lastaction holds Unix seconds.
CREATE TABLE `s_employee` (
  `id`                   int NOT NULL AUTO_INCREMENT,
  `name`                 varchar(255),
  `password`             varchar(255) COLLATE utf8mb4_bin,
  `isuser`               int DEFAULT 0,
  `mark_deleted`         int DEFAULT 0,
  `isonline`             int DEFAULT 0,
  `lastaction`           bigint,
  `e_itemservicepercent` double,
  `e_itempercent`        double,
  `e_servicepercent`     double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_employee_password_idx` ON `s_employee` (`password`);

-- table: s_interfaces
CREATE TABLE `s_interfaces` (
  `id`    int NOT NULL AUTO_INCREMENT,
  `value` int,
  `name`  varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: t_employee_interface
CREATE TABLE `t_employee_interface` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `employeeid` int,
  `rollid`     int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_employee_interface_employeeid_idx` ON `t_employee_interface` (`employeeid`);

-- table: t_employee_workplace
CREATE TABLE `t_employee_workplace` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `employeeid` int,
  `wpid`       int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_employee_workplace_employeeid_wpid_idx` ON `t_employee_workplace` (`employeeid`, `wpid`);

-- table: t_employee_front_rights
CREATE TABLE `t_employee_front_rights` (
  `id`                    int NOT NULL AUTO_INCREMENT,
  `empid`                 int,
  `can_add_client`        int DEFAULT 0,
  `can_add_money`         int DEFAULT 0,
  `can_take_money`        int DEFAULT 0,
  `can_change_employee`   int DEFAULT 0,
  `can_change_note`       int DEFAULT 0,
  `can_delete_row`        int DEFAULT 0,
  `can_refuse_row`        int DEFAULT 0,
  `can_discount`          int DEFAULT 0,
  `can_service`           int DEFAULT 0,
  `can_view_client`       int DEFAULT 0,
  `can_div_order`         int DEFAULT 0,
  `can_move_items`        int DEFAULT 0,
  `can_object_design`     int DEFAULT 0,
  `can_print_label`       int DEFAULT 0,
  `can_return`            int DEFAULT 0,
  `can_stop_list`         int DEFAULT 0,
  `can_unblock_order`     int DEFAULT 0,
  `view_x_report`         int DEFAULT 0,
  `view_total_report`     int DEFAULT 0,
  `view_report_cash`      int DEFAULT 0,
  `view_akt`              int DEFAULT 0,
  `view_material_report`  int DEFAULT 0,
  `view_remainder_report` int DEFAULT 0,
  `view_refuse_report`    int DEFAULT 0,
  `view_return_report`    int DEFAULT 0,
  `view_salon_report`     int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_employee_front_rights_empid_idx` ON `t_employee_front_rights` (`empid`);

-- table: t_employee_item_service
CREATE TABLE `t_employee_item_service` (
  `id`      int NOT NULL AUTO_INCREMENT,
  `empid`   int,
  `itemid`  int,
  `percent` double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_employee_item_service_empid_itemid_idx` ON `t_employee_item_service` (`empid`, `itemid`);

-- table: s_pointurv
CREATE TABLE `s_pointurv` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `id_location` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: d_urv_transactions
CREATE TABLE `d_urv_transactions` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `dt`          datetime,
  `id_employee` int,
  `id_location` int,
  `id_pointurv` int,
  `state`       int,
  `dtedit`      datetime,
  `idlink`      varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `d_urv_transactions_id_employee_id_idx` ON `d_urv_transactions` (`id_employee`, `id`);
CREATE INDEX `d_urv_transactions_idlink_idx` ON `d_urv_transactions` (`idlink`);

-- table: s_items
-- Rows from the cloud carry the name as their 4th value. search_item_name is
-- filled locally (upper-cased name) and is never sent by the cloud.
CREATE TABLE `s_items` (
  `id`               int NOT NULL AUTO_INCREMENT,
  `parentid`         int DEFAULT 0,
  `isgroup`          int DEFAULT 0,
  `name`             varchar(255),
  `articul`          varchar(255),
  `idout`            varchar(50) COLLATE utf8mb4_bin,
  `plu`              int,
  `mainShtrih`       varchar(255) COLLATE utf8mb4_bin,
  `price`            double,
  `i_printer`        int DEFAULT 0,
  `i_useInMenu`      int DEFAULT 0,
  `weight`           int DEFAULT 0,
  `complex`          int DEFAULT 0,
  `isservice`        int DEFAULT 0,
  `mark_deleted`     int DEFAULT 0,
  `description`      text,
  `cook_time`        int,
  `critical_min`     double,
  `measurement`      int DEFAULT 0,
  `search_item_name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_items_parentid_idx` ON `s_items` (`parentid`);
CREATE INDEX `s_items_mainShtrih_idx` ON `s_items` (`mainShtrih`);
CREATE INDEX `s_items_idout_idx` ON `s_items` (`idout`);
CREATE INDEX `s_items_plu_idx` ON `s_items` (`plu`);
CREATE INDEX `s_items_search_item_name_idx` ON `s_items` (`search_item_name`);

-- table: s_shtrih
-- A row with an empty shtrih is a unit variant of the item.
CREATE TABLE `s_shtrih` (
  `id`        int NOT NULL AUTO_INCREMENT,
  `itemid`    int,
  `shtrih`    varchar(255) COLLATE utf8mb4_bin,
  `measureid` int DEFAULT 0,
  `price`     double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_shtrih_itemid_idx` ON `s_shtrih` (`itemid`);
CREATE INDEX `s_shtrih_shtrih_idx` ON `s_shtrih` (`shtrih`);

-- table: s_items_plu
-- id is the PLU code itself.
CREATE TABLE `s_items_plu` (
  `id`      int NOT NULL AUTO_INCREMENT,
  `item_id` int,
  `name`    varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_items_plu_item_id_idx` ON `s_items_plu` (`item_id`);

-- table: s_units_of_measurement
CREATE TABLE `s_units_of_measurement` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_menu
CREATE TABLE `s_menu` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: t_menu_items
CREATE TABLE `t_menu_items` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `menuid`       int,
  `parentid`     int DEFAULT 0,
  `itemid`       int,
  `isgroup`      int DEFAULT 0,
  `name`         varchar(255),
  `price`        double,
  `printer`      int DEFAULT 0,
  `mark_deleted` int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_menu_items_menuid_parentid_idx` ON `t_menu_items` (`menuid`, `parentid`);
CREATE INDEX `t_menu_items_itemid_idx` ON `t_menu_items` (`itemid`);

-- table: s_note
-- itemid 0 or -2 makes the note available for every item.
CREATE TABLE `s_note` (
  `id`     int NOT NULL AUTO_INCREMENT,
  `itemid` int,
  `name`   varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_note_itemid_idx` ON `s_note` (`itemid`);

-- table: s_combo_groups
CREATE TABLE `s_combo_groups` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `itemid`      int,
  `name`        varchar(255),
  `price`       double,
  `mincount`    int,
  `maxcount`    int,
  `defaultitem` int DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_combo_groups_itemid_idx` ON `s_combo_groups` (`itemid`);

-- table: s_combo_items
CREATE TABLE `s_combo_items` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `idcombogroup` int,
  `itemid`       int,
  `price`        double,
  `printer`      int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_combo_items_idcombogroup_idx` ON `s_combo_items` (`idcombogroup`);

-- table: s_pictures
CREATE TABLE `s_pictures` (
  `id` int NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_subdivision
-- printerid holds an s_printers.id.
CREATE TABLE `s_subdivision` (
  `id`        int NOT NULL AUTO_INCREMENT,
  `name`      varchar(255),
  `printerid` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_printers
CREATE TABLE `s_printers` (
  `id`      int NOT NULL AUTO_INCREMENT,
  `name`    varchar(255),
  `sysname` varchar(255) COLLATE utf8mb4_bin,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_prices_types
CREATE TABLE `s_prices_types` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: r_prices_types
CREATE TABLE `r_prices_types` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `pricetypeid` int,
  `itemid`      int,
  `price`       double,
  `dt`          datetime,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `r_prices_types_pricetypeid_itemid_dt_idx` ON `r_prices_types` (`pricetypeid`, `itemid`, `dt`);

-- table: s_prices_types_link
CREATE TABLE `s_prices_types_link` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `clientid`    int,
  `pricetypeid` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_prices_types_link_clientid_idx` ON `s_prices_types_link` (`clientid`);

-- table: s_time_price
-- one = Monday ... seven = Sunday.
CREATE TABLE `s_time_price` (
  `id`        int NOT NULL AUTO_INCREMENT,
  `datebegin` datetime,
  `dateend`   datetime,
  `timestart` time,
  `timeend`   time,
  `one`       int DEFAULT 0,
  `two`       int DEFAULT 0,
  `three`     int DEFAULT 0,
  `four`      int DEFAULT 0,
  `five`      int DEFAULT 0,
  `six`       int DEFAULT 0,
  `seven`     int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: t_time_price_ap
CREATE TABLE `t_time_price_ap` (
  `id`               int NOT NULL AUTO_INCREMENT,
  `timepriceid`      int,
  `idautomatedpoint` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_time_price_ap_idautomatedpoint_timepriceid_idx` ON `t_time_price_ap` (`idautomatedpoint`, `timepriceid`);

-- table: t_time_price_items
CREATE TABLE `t_time_price_items` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `timepriceid` int,
  `itemid`      int,
  `price`       double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_time_price_items_timepriceid_itemid_idx` ON `t_time_price_items` (`timepriceid`, `itemid`);

-- table: s_discount
-- servicepercent -1 means the outlet's own service percent.
CREATE TABLE `s_discount` (
  `id`                            int NOT NULL AUTO_INCREMENT,
  `name`                          varchar(255),
  `percentvalue`                  int DEFAULT 0,
  `usediscountsincafe`            int DEFAULT 0,
  `usediscountsinfastfood`        int DEFAULT 0,
  `useserviceincafe`              int DEFAULT 0,
  `useserviceinfastfood`          int DEFAULT 0,
  `servicepercent`                int,
  `usePositionDiscount`           int DEFAULT 0,
  `usecertificates`               int DEFAULT 0,
  `certificateid`                 int DEFAULT 0,
  `useCumulativeDiscount`         int DEFAULT 0,
  `sumForCumulativeDiscount`      double DEFAULT 0,
  `usesumdiscount`                int DEFAULT 0,
  `sumvalue`                      double DEFAULT 0,
  `use_gifts_in_cafe`             int DEFAULT 0,
  `use_gifts_in_fastfood`         int DEFAULT 0,
  `use_balance_in_fastfood`       int DEFAULT 0,
  `use_balance_in_cafe`           int DEFAULT 0,
  `useCumulativeSystemInCafe`     int DEFAULT 0,
  `useCumulativeSystemInFastFood` int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: t_discount_items
CREATE TABLE `t_discount_items` (
  `id`              int NOT NULL AUTO_INCREMENT,
  `discountid`      int,
  `itemid`          int,
  `servicepercent`  int DEFAULT 0,
  `discountpercent` int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_discount_items_discountid_itemid_idx` ON `t_discount_items` (`discountid`, `itemid`);

-- table: t_discount_clients
-- clientid is a client, a client folder, or -1 for every client.
CREATE TABLE `t_discount_clients` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `discountid` int,
  `clientid`   int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_discount_clients_clientid_idx` ON `t_discount_clients` (`clientid`);
CREATE INDEX `t_discount_clients_discountid_idx` ON `t_discount_clients` (`discountid`);

-- table: t_discount_ap
CREATE TABLE `t_discount_ap` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `discountid` int,
  `apid`       int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_discount_ap_apid_discountid_idx` ON `t_discount_ap` (`apid`, `discountid`);

-- table: t_discount_time
CREATE TABLE `t_discount_time` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `discountid` int,
  `datebegin`  datetime,
  `dateend`    datetime,
  `timestart`  time,
  `timeend`    time,
  `one`        int DEFAULT 0,
  `two`        int DEFAULT 0,
  `three`      int DEFAULT 0,
  `four`       int DEFAULT 0,
  `five`       int DEFAULT 0,
  `six`        int DEFAULT 0,
  `seven`      int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_discount_time_discountid_idx` ON `t_discount_time` (`discountid`);

-- table: s_certificates
CREATE TABLE `s_certificates` (
  `id`     int NOT NULL AUTO_INCREMENT,
  `itemid` int,
  `sum`    double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_certificates_itemid_idx` ON `s_certificates` (`itemid`);

-- table: s_types_of_payment
CREATE TABLE `s_types_of_payment` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `name`         varchar(255),
  `mark_deleted` int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_clients
-- Rows from the cloud carry name, phone and address as their 4th, 12th and 13th
-- values. The search_client_* columns are filled locally (upper-cased copies)
-- and are never sent by the cloud.
CREATE TABLE `s_clients` (
  `id`                    int NOT NULL AUTO_INCREMENT,
  `parentid`              int DEFAULT 0,
  `isgroup`               int DEFAULT 0,
  `name`                  varchar(255),
  `phone`                 varchar(50),
  `address`               varchar(255),
  `shtrih`                varchar(255) COLLATE utf8mb4_bin,
  `info`                  text,
  `birthday`              date,
  `photo`                 varchar(500),
  `mark_deleted`          int DEFAULT 0,
  `search_client_name`    varchar(255),
  `search_client_phone`   varchar(50),
  `search_client_address` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_clients_parentid_idx` ON `s_clients` (`parentid`);
CREATE INDEX `s_clients_shtrih_idx` ON `s_clients` (`shtrih`);
CREATE INDEX `s_clients_search_client_name_idx` ON `s_clients` (`search_client_name`);

-- table: r_client_sum
CREATE TABLE `r_client_sum` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `clientid` int,
  `idap`     int,
  `summa`    double DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `r_client_sum_clientid_idap_idx` ON `r_client_sum` (`clientid`, `idap`);

-- table: d_balance_total
-- Rows from the cloud are matched on clientid, not on id.
CREATE TABLE `d_balance_total` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `clientid` int NOT NULL,
  `points`   double DEFAULT 0,
  `deposit`  double DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `d_balance_total_clientid_idx` ON `d_balance_total` (`clientid`);

-- table: s_giftlevels
CREATE TABLE `s_giftlevels` (
  `id`              int NOT NULL AUTO_INCREMENT,
  `name`            varchar(255),
  `leveltype`       int,
  `pointscount`     int,
  `leveldiscountid` int,
  `itemid`          int,
  `itemcount`       double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_giftlevels_leveldiscountid_idx` ON `s_giftlevels` (`leveldiscountid`);

-- table: s_gifts
CREATE TABLE `s_gifts` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `levelid`  int,
  `itemid`   int,
  `quantity` double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_gifts_levelid_idx` ON `s_gifts` (`levelid`);

-- table: s_location
CREATE TABLE `s_location` (
  `id`      int NOT NULL AUTO_INCREMENT,
  `name`    varchar(255),
  `pointid` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_location_pointid_idx` ON `s_location` (`pointid`);

-- table: s_objects
-- pos_port is the power-controller channel, numbered from 0, set locally.
CREATE TABLE `s_objects` (
  `id`             int NOT NULL AUTO_INCREMENT,
  `name`           varchar(255),
  `servicepercent` int,
  `locationid`     int,
  `pos_port`       int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_objects_locationid_idx` ON `s_objects` (`locationid`);

-- table: t_object_design
CREATE TABLE `t_object_design` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `name`         varchar(255),
  `objectid`     int,
  `x`            int,
  `y`            int,
  `status`       int DEFAULT 0,
  `object_h`     int DEFAULT 0,
  `object_w`     int DEFAULT 0,
  `object_shape` int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `t_object_design_objectid_idx` ON `t_object_design` (`objectid`);

-- table: t_object_design_link
CREATE TABLE `t_object_design_link` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `orderid`  int,
  `objectid` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `t_object_design_link_orderid_objectid_idx` ON `t_object_design_link` (`orderid`, `objectid`);
CREATE INDEX `t_object_design_link_objectid_idx` ON `t_object_design_link` (`objectid`);

-- table: s_tarifs
CREATE TABLE `s_tarifs` (
  `id`               int NOT NULL AUTO_INCREMENT,
  `name`             varchar(255),
  `itemid`           int,
  `interval_default` int,
  `price_default`    double,
  `dtstart`          datetime,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: t_tarifs
CREATE TABLE `t_tarifs` (
  `id`            int NOT NULL AUTO_INCREMENT,
  `tarifid`       int,
  `interval`      int,
  `price`         double,
  `timeStart_tar` time,
  `timeEnd_tar`   time,
  `mon`           int DEFAULT 0,
  `tue`           int DEFAULT 0,
  `wed`           int DEFAULT 0,
  `thu`           int DEFAULT 0,
  `fri`           int DEFAULT 0,
  `sat`           int DEFAULT 0,
  `sun`           int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_tarifs_tarifid_idx` ON `t_tarifs` (`tarifid`);

-- table: t_object_tarif
CREATE TABLE `t_object_tarif` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `tarifid`  int,
  `idobject` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_object_tarif_idobject_idx` ON `t_object_tarif` (`idobject`);

-- table: t_order_object_tarif_link
-- At most one running session per object. dt_stop NULL means open-ended.
CREATE TABLE `t_order_object_tarif_link` (
  `id`        int NOT NULL AUTO_INCREMENT,
  `object_id` int,
  `order_id`  int,
  `dt`        datetime,
  `dt_stop`   datetime DEFAULT NULL,
  `tarifid`   int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `t_order_object_tarif_link_object_id_idx` ON `t_order_object_tarif_link` (`object_id`);
CREATE INDEX `t_order_object_tarif_link_order_id_idx` ON `t_order_object_tarif_link` (`order_id`);

-- table: t_order_object_tarif_link_finished
CREATE TABLE `t_order_object_tarif_link_finished` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `orderid`  int,
  `objectid` int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_order_object_tarif_link_finished_orderid_idx` ON `t_order_object_tarif_link_finished` (`orderid`);

-- table: s_journal
-- objectid -1 marks a salon booking.
CREATE TABLE `s_journal` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `dt_j`       datetime,
  `dtstart`    datetime,
  `dtend`      datetime,
  `authorid`   int,
  `employeeid` int DEFAULT 0,
  `objectid`   int,
  `clientid`   int,
  `note`       text,
  `color`      varchar(50),
  `idap`       int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `s_journal_idap_dt_j_idx` ON `s_journal` (`idap`, `dt_j`);

-- table: s_warehouse
CREATE TABLE `s_warehouse` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: temp_remains
CREATE TABLE `temp_remains` (
  `id`          int NOT NULL AUTO_INCREMENT,
  `item_id`     int,
  `quantity`    double,
  `warehouseid` int,
  `parentid`    int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `temp_remains_item_id_warehouseid_idx` ON `temp_remains` (`item_id`, `warehouseid`);

-- table: temp_material
CREATE TABLE `temp_material` (
  `id`                int NOT NULL AUTO_INCREMENT,
  `item_id`           int,
  `warehouseid`       int,
  `warehousename`     varchar(255),
  `typeinoutid`       int,
  `typeinoutname`     varchar(255),
  `measureid`         int,
  `measurename`       varchar(255),
  `before_quantity`   double,
  `before_costprice`  double,
  `before_costsum`    double,
  `after_quantity`    double,
  `after_costprice`   double,
  `after_costsum`     double,
  `income_quantity`   double,
  `income_costprice`  double,
  `income_costsum`    double,
  `outcome_quantity`  double,
  `outcome_costprice` double,
  `outcome_costsum`   double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_organizations
CREATE TABLE `s_organizations` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: s_type_inout
CREATE TABLE `s_type_inout` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: d_receipt
-- idlink is the document number given by the cloud, not an upload marker.
CREATE TABLE `d_receipt` (
  `id`             int NOT NULL AUTO_INCREMENT,
  `idout`          varchar(50) COLLATE utf8mb4_bin,
  `idlink`         varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `dt`             datetime,
  `employeeid`     int,
  `organizationid` int,
  `clientid`       int,
  `warehouseid`    int,
  `type_inout`     int,
  `total`          double,
  `note`           text,
  `conducted`      int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: t_receipt
CREATE TABLE `t_receipt` (
  `id`              int NOT NULL AUTO_INCREMENT,
  `parentid`        int DEFAULT 0,
  `isgroup`         int DEFAULT 0,
  `dt`              datetime,
  `total`           double,
  `specificationid` int,
  `multip`          double,
  `measureid`       int,
  `quantity`        double,
  `itemid`          int,
  `documentid`      int,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `t_receipt_documentid_idx` ON `t_receipt` (`documentid`);

-- table: tmp_d_receipt
CREATE TABLE `tmp_d_receipt` (
  `id`             int NOT NULL AUTO_INCREMENT,
  `idout`          varchar(50) COLLATE utf8mb4_bin,
  `idlink`         varchar(50) COLLATE utf8mb4_bin DEFAULT NULL,
  `dt`             datetime,
  `employeeid`     int,
  `organizationid` int,
  `clientid`       int,
  `warehouseid`    int,
  `type_inout`     int,
  `total`          double,
  `note`           text,
  `conducted`      int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: tmp_t_receipt
-- is_saved: 0 added here, 1 copied from t_receipt, 2 marked for removal.
CREATE TABLE `tmp_t_receipt` (
  `id`         int NOT NULL AUTO_INCREMENT,
  `documentid` int,
  `itemid`     int,
  `quantity`   double,
  `measureid`  int,
  `total`      double,
  `multip`     double,
  `dt`         datetime,
  `is_saved`   int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `tmp_t_receipt_documentid_idx` ON `tmp_t_receipt` (`documentid`);

-- table: r_items_quantity
CREATE TABLE `r_items_quantity` (
  `id`       int NOT NULL AUTO_INCREMENT,
  `itemid`   int DEFAULT NULL,
  `barcode`  varchar(255) COLLATE utf8mb4_bin,
  `quantity` double,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `r_items_quantity_barcode_idx` ON `r_items_quantity` (`barcode`);
CREATE INDEX `r_items_quantity_itemid_idx` ON `r_items_quantity` (`itemid`);

-- table: df_request
-- closed is the request state: 0 new, 1 taken, 2 printed, 3 paid, 4 deleted.
CREATE TABLE `df_request` (
  `id`           int NOT NULL AUTO_INCREMENT,
  `ap_id`        int,
  `closed`       int DEFAULT 0,
  `create_ap_id` int,
  `create_dt`    datetime,
  `dt`           datetime,
  `status_id`    int,
  `client_id`    int,
  `tel`          varchar(50),
  `adress`       varchar(255),
  `note`         text,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `df_request_ap_id_closed_idx` ON `df_request` (`ap_id`, `closed`);

-- table: tf_request
CREATE TABLE `tf_request` (
  `id`        int NOT NULL AUTO_INCREMENT,
  `requestid` int,
  `itemid`    int,
  `quantity`  double,
  `price`     double,
  `sum`       double,
  `note`      text,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `tf_request_requestid_idx` ON `tf_request` (`requestid`);

-- table: s_request_status
CREATE TABLE `s_request_status` (
  `id`   int NOT NULL AUTO_INCREMENT,
  `name` varchar(255),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- table: chat
CREATE TABLE `chat` (
  `id`            int NOT NULL AUTO_INCREMENT,
  `from_ap`       int,
  `to_ap`         int,
  `from_employee` int,
  `to_employee`   int,
  `msg`           text,
  `dt`            datetime,
  `viewed`        int DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `chat_to_ap_from_ap_idx` ON `chat` (`to_ap`, `from_ap`);

-- table: s_email_report
CREATE TABLE `s_email_report` (
  `id` int NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
