-- table: c_key_bindings
-- Not unique on (form, key_system): one default binding shares its key code with another.
CREATE TABLE c_key_bindings (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  key_name   varchar(255),
  key_value  varchar(50),
  key_system varchar(50),
  form       varchar(50),
  action     varchar(100)
);
CREATE INDEX c_key_bindings_form_key_system_idx ON c_key_bindings (form, key_system);

-- table: p_interface_statistic
CREATE TABLE p_interface_statistic (
  id             integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  interface_name varchar(255),
  interface      integer,
  lastaction     datetime
);
CREATE UNIQUE INDEX p_interface_statistic_interface_idx ON p_interface_statistic (interface);

-- table: t_workplace
-- Same columns as the table the terminal creates for itself when it is missing,
-- plus use_webkassa. lastaction holds Unix seconds.
CREATE TABLE t_workplace (
  id             integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  workplaceid    integer NOT NULL,
  login          varchar(255),
  password       varchar(255),
  isonline       integer,
  lastaction     integer,
  cashid         integer,
  bankid         integer,
  smartpay_token varchar(512),
  use_webkassa   integer NOT NULL DEFAULT 0,
  typeinoutid    integer
);
CREATE UNIQUE INDEX t_workplace_workplaceid_idx ON t_workplace (workplaceid);

-- table: z_strange_actions
CREATE TABLE z_strange_actions (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  descr       varchar(255),
  orderid     integer,
  itemid      integer DEFAULT 0,
  dt          datetime,
  order_value real,
  action      integer,
  change_id   integer,
  empid       integer,
  idlink      varchar(50) DEFAULT NULL
);
CREATE INDEX z_strange_actions_orderid_action_idx ON z_strange_actions (orderid, action);
CREATE INDEX z_strange_actions_idlink_idx ON z_strange_actions (idlink);

-- table: z_manage_msg
CREATE TABLE z_manage_msg (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  workplace_id integer,
  change_id    integer,
  title_msg    varchar(255),
  msg          text,
  dt           datetime,
  idlink       varchar(50) DEFAULT NULL
);
CREATE INDEX z_manage_msg_idlink_idx ON z_manage_msg (idlink);

-- table: d_order
-- idout is a number kept as text. idlink and idlink_online are NULL until the
-- cloud has the current state of the order (closed and open order uploads).
CREATE TABLE d_order (
  id                integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  idout             varchar(50),
  creationdt        datetime,
  dtclose           datetime DEFAULT NULL,
  t_certificate_id  integer DEFAULT 0,
  parentid          integer DEFAULT 0,
  changeid          integer,
  employeeid        integer DEFAULT 0,
  clientid          integer,
  objectid          integer DEFAULT 0,
  discountid        integer DEFAULT 0,
  servicepercent    integer DEFAULT 0,
  discountpercent   integer DEFAULT 0,
  discountsum       real DEFAULT 0,
  servicesum        real DEFAULT 0,
  guestcount        integer DEFAULT 1,
  totalsum          real DEFAULT 0,
  sumfromclient     real DEFAULT 0,
  paymentid         integer,
  idautomated_point integer,
  wpid              integer,
  note              text,
  printed           integer DEFAULT 0,
  closed            integer DEFAULT 0,
  barcode           varchar(50) DEFAULT NULL,
  emp_pay           integer,
  idlink            varchar(50) DEFAULT NULL,
  idlink_online     varchar(50) DEFAULT NULL,
  request_id        integer DEFAULT NULL
);
CREATE INDEX d_order_changeid_idout_idx ON d_order (changeid, idout);
CREATE INDEX d_order_idlink_idx ON d_order (idlink);
CREATE INDEX d_order_idlink_online_idx ON d_order (idlink_online);
CREATE INDEX d_order_barcode_idx ON d_order (barcode);
CREATE INDEX d_order_parentid_idx ON d_order (parentid);

-- table: d_order_temp
CREATE TABLE d_order_temp (
  id                integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  idout             varchar(50),
  creationdt        datetime,
  dtclose           datetime DEFAULT NULL,
  t_certificate_id  integer DEFAULT 0,
  parentid          integer DEFAULT 0,
  changeid          integer,
  employeeid        integer DEFAULT 0,
  clientid          integer,
  objectid          integer DEFAULT 0,
  discountid        integer DEFAULT 0,
  servicepercent    integer DEFAULT 0,
  discountpercent   integer DEFAULT 0,
  discountsum       real DEFAULT 0,
  servicesum        real DEFAULT 0,
  guestcount        integer DEFAULT 1,
  totalsum          real DEFAULT 0,
  sumfromclient     real DEFAULT 0,
  paymentid         integer,
  idautomated_point integer,
  wpid              integer,
  note              text,
  printed           integer DEFAULT 0,
  closed            integer DEFAULT 0,
  barcode           varchar(50) DEFAULT NULL,
  emp_pay           integer,
  idlink            varchar(50) DEFAULT NULL,
  idlink_online     varchar(50) DEFAULT NULL,
  request_id        integer DEFAULT NULL
);
CREATE INDEX d_order_temp_changeid_idout_idx ON d_order_temp (changeid, idout);

-- table: t_order
-- parentid, printed, complex default to 0 because line inserts leave them out.
-- coocked is the kitchen stage, or minus the refused line id on a refusal line.
CREATE TABLE t_order (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  dt          datetime,
  orderid     integer,
  parentid    integer DEFAULT 0,
  itemid      integer,
  note        text,
  printerid   integer DEFAULT 0,
  complex     integer DEFAULT 0,
  price       real,
  sum         real,
  quantity    real,
  servicesum  real DEFAULT 0,
  discountsum real DEFAULT 0,
  salesum     real,
  printed     integer DEFAULT 0,
  measure_id  integer DEFAULT 0,
  coocked     integer DEFAULT 0,
  idlink      varchar(50) DEFAULT NULL
);
CREATE INDEX t_order_orderid_parentid_idx ON t_order (orderid, parentid);
CREATE INDEX t_order_parentid_idx ON t_order (parentid);
CREATE INDEX t_order_printerid_idx ON t_order (printerid);

-- table: t_order_temp
CREATE TABLE t_order_temp (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  dt          datetime,
  orderid     integer,
  parentid    integer DEFAULT 0,
  itemid      integer,
  note        text,
  printerid   integer DEFAULT 0,
  complex     integer DEFAULT 0,
  price       real,
  sum         real,
  quantity    real,
  servicesum  real DEFAULT 0,
  discountsum real DEFAULT 0,
  salesum     real,
  printed     integer DEFAULT 0,
  measure_id  integer DEFAULT 0,
  coocked     integer DEFAULT 0,
  idlink      varchar(50) DEFAULT NULL
);
CREATE INDEX t_order_temp_orderid_parentid_idx ON t_order_temp (orderid, parentid);

-- table: t_order_price_type
-- pricetypeid holds a payment type (s_types_of_payment.id).
CREATE TABLE t_order_price_type (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  isgroup     integer,
  orderid     integer,
  pricetypeid integer,
  sum         real,
  sum_client  real
);
CREATE INDEX t_order_price_type_orderid_idx ON t_order_price_type (orderid);

-- table: d_ofd_numbers
CREATE TABLE d_ofd_numbers (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  order_id   integer,
  ofd_number varchar(255),
  cash_type  varchar(50)
);
CREATE INDEX d_ofd_numbers_order_id_idx ON d_ofd_numbers (order_id);

-- table: r_print_order
CREATE TABLE r_print_order (
  id      integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  orderid integer,
  status  integer
);

-- table: d_stop_list
-- menu_item_id holds an s_items.id.
CREATE TABLE d_stop_list (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  menu_item_id integer,
  employeeid   integer,
  apid         integer
);
CREATE INDEX d_stop_list_menu_item_id_idx ON d_stop_list (menu_item_id);

-- table: d_changes
CREATE TABLE d_changes (
  id                integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  dtopen            datetime,
  dtclosed          datetime DEFAULT NULL,
  closed            integer DEFAULT 0,
  employeeid        integer,
  idautomated_point integer,
  idworkplace       integer,
  note              text,
  idlink            varchar(50) DEFAULT NULL
);
CREATE INDEX d_changes_idautomated_point_id_idx ON d_changes (idautomated_point, id);
CREATE INDEX d_changes_idlink_idx ON d_changes (idlink);

-- table: d_cash_income
-- Only the greatest idout is ever read, so it is numeric.
CREATE TABLE d_cash_income (
  id    integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  idout integer
);

-- table: temp_cash
-- Report rows are inserted by column name and the key fills itself.
CREATE TABLE temp_cash (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  cashid     integer,
  cashname   varchar(255),
  inout_type integer,
  inout_name varchar(255),
  sum_start  real,
  sum_in     real,
  sum_out    real,
  sum_end    real
);

-- table: temp_dep
CREATE TABLE temp_dep (
  id        integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  clid      integer,
  fio       varchar(255),
  employ    varchar(255),
  depos     real,
  fromfront integer,
  dtime     datetime
);

-- table: s_automated_point
-- pwd* columns hold a password digest, an empty text or the text Null.
CREATE TABLE s_automated_point (
  id                              integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name                            varchar(255),
  menuid                          integer DEFAULT 0,
  menu_root_id                    integer DEFAULT 0,
  cashid                          integer,
  slipid                          integer,
  cashclientid                    integer,
  slipclientid                    integer,
  servicepercent                  integer DEFAULT 0,
  useservicepercent               integer DEFAULT 0,
  printsubord                     integer DEFAULT 0,
  printsubordinfastfood           integer DEFAULT 0,
  printorder                      integer DEFAULT 0,
  printorderpay                   integer DEFAULT 0,
  zreportonclose                  integer DEFAULT 0,
  useFR                           integer DEFAULT 0,
  askCount                        integer DEFAULT 0,
  pwdexit                         varchar(255),
  uselocation                     integer DEFAULT 0,
  useTableDesign                  integer DEFAULT 0,
  usechoosetable                  integer DEFAULT 0,
  askguestcount                   integer DEFAULT 0,
  waitercantakepayment            integer DEFAULT 0,
  useCumulativeSystem             integer DEFAULT 0,
  delete_orders                   integer DEFAULT 0,
  SearchInMenu                    integer DEFAULT 0,
  warehouseid                     integer DEFAULT 0,
  with_gifts                      integer DEFAULT 0,
  giftpaytype                     integer,
  warn_about_remains              integer DEFAULT 0,
  blockZeroSale                   integer DEFAULT 0,
  useChangePrice                  integer DEFAULT 0,
  alwaysUseNote                   integer DEFAULT 0,
  old_price_id                    integer DEFAULT 0,
  jTimeStart                      datetime,
  jTimeEnd                        datetime,
  not_allow_negative_remains_sale integer DEFAULT 0,
  materialsSumMoreServiceSum      integer DEFAULT 0,
  defaultFolderDuringAddClient    integer DEFAULT 0,
  useURV                          integer DEFAULT 0,
  idpointurv                      integer DEFAULT 0,
  buy_price_id                    integer DEFAULT 0,
  sell_price_id                   integer DEFAULT 0,
  switchOffCompAfterClose         integer DEFAULT 0,
  rememberAboutDiscount           integer DEFAULT 0,
  cash_can_change_order           integer DEFAULT 0,
  choose_price_type_front         integer DEFAULT 0,
  allowdividepaytype              integer DEFAULT 0,
  cumulativeTypePay               integer,
  nameForPrint                    varchar(255),
  infostring                      varchar(255),
  organisation                    integer,
  pwdDeleteFromOrder              varchar(255),
  pwdrefuse                       varchar(255),
  pwdDiscount                     varchar(255),
  pwdservicepercent               varchar(255),
  pwdclient                       varchar(255),
  pwdDivide                       varchar(255),
  pwdreturn                       varchar(255),
  pwdStopList                     varchar(255),
  pwdorderunlock                  varchar(255),
  pwdReportItogoviyReport         varchar(255),
  pwdReportAktReal                varchar(255),
  pwdReportMaterial               varchar(255),
  pwdReportRemains                varchar(255),
  pwdChangePrice                  varchar(255)
);

-- table: s_employee
-- lastaction holds Unix seconds.
CREATE TABLE s_employee (
  id                   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name                 varchar(255),
  password             varchar(255),
  isuser               integer DEFAULT 0,
  mark_deleted         integer DEFAULT 0,
  isonline             integer DEFAULT 0,
  lastaction           integer,
  e_itemservicepercent real,
  e_itempercent        real,
  e_servicepercent     real
);
CREATE INDEX s_employee_password_idx ON s_employee (password);

-- table: s_interfaces
CREATE TABLE s_interfaces (
  id    integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  value integer,
  name  varchar(255)
);

-- table: t_employee_interface
CREATE TABLE t_employee_interface (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  employeeid integer,
  rollid     integer
);
CREATE INDEX t_employee_interface_employeeid_idx ON t_employee_interface (employeeid);

-- table: t_employee_workplace
CREATE TABLE t_employee_workplace (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  employeeid integer,
  wpid       integer
);
CREATE INDEX t_employee_workplace_employeeid_wpid_idx ON t_employee_workplace (employeeid, wpid);

-- table: t_employee_front_rights
CREATE TABLE t_employee_front_rights (
  id                    integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  empid                 integer,
  can_add_client        integer DEFAULT 0,
  can_add_money         integer DEFAULT 0,
  can_take_money        integer DEFAULT 0,
  can_change_employee   integer DEFAULT 0,
  can_change_note       integer DEFAULT 0,
  can_delete_row        integer DEFAULT 0,
  can_refuse_row        integer DEFAULT 0,
  can_discount          integer DEFAULT 0,
  can_service           integer DEFAULT 0,
  can_view_client       integer DEFAULT 0,
  can_div_order         integer DEFAULT 0,
  can_move_items        integer DEFAULT 0,
  can_object_design     integer DEFAULT 0,
  can_print_label       integer DEFAULT 0,
  can_return            integer DEFAULT 0,
  can_stop_list         integer DEFAULT 0,
  can_unblock_order     integer DEFAULT 0,
  view_x_report         integer DEFAULT 0,
  view_total_report     integer DEFAULT 0,
  view_report_cash      integer DEFAULT 0,
  view_akt              integer DEFAULT 0,
  view_material_report  integer DEFAULT 0,
  view_remainder_report integer DEFAULT 0,
  view_refuse_report    integer DEFAULT 0,
  view_return_report    integer DEFAULT 0,
  view_salon_report     integer DEFAULT 0
);
CREATE INDEX t_employee_front_rights_empid_idx ON t_employee_front_rights (empid);

-- table: t_employee_item_service
CREATE TABLE t_employee_item_service (
  id      integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  empid   integer,
  itemid  integer,
  percent real
);
CREATE INDEX t_employee_item_service_empid_itemid_idx ON t_employee_item_service (empid, itemid);

-- table: s_pointurv
CREATE TABLE s_pointurv (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  id_location integer
);

-- table: d_urv_transactions
CREATE TABLE d_urv_transactions (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  dt          datetime,
  id_employee integer,
  id_location integer,
  id_pointurv integer,
  state       integer,
  dtedit      datetime,
  idlink      varchar(50) DEFAULT NULL
);
CREATE INDEX d_urv_transactions_id_employee_id_idx ON d_urv_transactions (id_employee, id);
CREATE INDEX d_urv_transactions_idlink_idx ON d_urv_transactions (idlink);

-- table: s_items
-- Rows from the cloud carry the name as their 4th value. search_item_name is
-- filled locally (upper-cased name) and is never sent by the cloud.
CREATE TABLE s_items (
  id               integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  parentid         integer DEFAULT 0,
  isgroup          integer DEFAULT 0,
  name             varchar(255),
  articul          varchar(255),
  idout            varchar(50),
  plu              integer,
  mainShtrih       varchar(255),
  price            real,
  i_printer        integer DEFAULT 0,
  i_useInMenu      integer DEFAULT 0,
  weight           integer DEFAULT 0,
  complex          integer DEFAULT 0,
  isservice        integer DEFAULT 0,
  mark_deleted     integer DEFAULT 0,
  description      text,
  cook_time        integer,
  critical_min     real,
  measurement      integer DEFAULT 0,
  search_item_name varchar(255)
);
CREATE INDEX s_items_parentid_idx ON s_items (parentid);
CREATE INDEX s_items_mainShtrih_idx ON s_items (mainShtrih);
CREATE INDEX s_items_idout_idx ON s_items (idout);
CREATE INDEX s_items_plu_idx ON s_items (plu);
CREATE INDEX s_items_search_item_name_idx ON s_items (search_item_name);

-- table: s_shtrih
-- A row with an empty shtrih is a unit variant of the item.
CREATE TABLE s_shtrih (
  id        integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  itemid    integer,
  shtrih    varchar(255),
  measureid integer DEFAULT 0,
  price     real
);
CREATE INDEX s_shtrih_itemid_idx ON s_shtrih (itemid);
CREATE INDEX s_shtrih_shtrih_idx ON s_shtrih (shtrih);

-- table: s_items_plu
-- id is the PLU code itself.
CREATE TABLE s_items_plu (
  id      integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  item_id integer,
  name    varchar(255)
);
CREATE INDEX s_items_plu_item_id_idx ON s_items_plu (item_id);

-- table: s_units_of_measurement
CREATE TABLE s_units_of_measurement (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: s_menu
CREATE TABLE s_menu (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: t_menu_items
CREATE TABLE t_menu_items (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  menuid       integer,
  parentid     integer DEFAULT 0,
  itemid       integer,
  isgroup      integer DEFAULT 0,
  name         varchar(255),
  price        real,
  printer      integer DEFAULT 0,
  mark_deleted integer DEFAULT 0
);
CREATE INDEX t_menu_items_menuid_parentid_idx ON t_menu_items (menuid, parentid);
CREATE INDEX t_menu_items_itemid_idx ON t_menu_items (itemid);

-- table: s_note
-- itemid 0 or -2 makes the note available for every item.
CREATE TABLE s_note (
  id     integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  itemid integer,
  name   varchar(255)
);
CREATE INDEX s_note_itemid_idx ON s_note (itemid);

-- table: s_combo_groups
CREATE TABLE s_combo_groups (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  itemid      integer,
  name        varchar(255),
  price       real,
  mincount    integer,
  maxcount    integer,
  defaultitem integer DEFAULT NULL
);
CREATE INDEX s_combo_groups_itemid_idx ON s_combo_groups (itemid);

-- table: s_combo_items
CREATE TABLE s_combo_items (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  idcombogroup integer,
  itemid       integer,
  price        real,
  printer      integer DEFAULT 0
);
CREATE INDEX s_combo_items_idcombogroup_idx ON s_combo_items (idcombogroup);

-- table: s_pictures
CREATE TABLE s_pictures (
  id integer PRIMARY KEY AUTOINCREMENT NOT NULL
);

-- table: s_subdivision
-- printerid holds an s_printers.id.
CREATE TABLE s_subdivision (
  id        integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name      varchar(255),
  printerid integer
);

-- table: s_printers
CREATE TABLE s_printers (
  id      integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name    varchar(255),
  sysname varchar(255)
);

-- table: s_prices_types
CREATE TABLE s_prices_types (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: r_prices_types
CREATE TABLE r_prices_types (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  pricetypeid integer,
  itemid      integer,
  price       real,
  dt          datetime
);
CREATE INDEX r_prices_types_pricetypeid_itemid_dt_idx ON r_prices_types (pricetypeid, itemid, dt);

-- table: s_prices_types_link
CREATE TABLE s_prices_types_link (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  clientid    integer,
  pricetypeid integer
);
CREATE INDEX s_prices_types_link_clientid_idx ON s_prices_types_link (clientid);

-- table: s_time_price
-- one = Monday ... seven = Sunday.
CREATE TABLE s_time_price (
  id        integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  datebegin datetime,
  dateend   datetime,
  timestart time,
  timeend   time,
  one       integer DEFAULT 0,
  two       integer DEFAULT 0,
  three     integer DEFAULT 0,
  four      integer DEFAULT 0,
  five      integer DEFAULT 0,
  six       integer DEFAULT 0,
  seven     integer DEFAULT 0
);

-- table: t_time_price_ap
CREATE TABLE t_time_price_ap (
  id               integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  timepriceid      integer,
  idautomatedpoint integer
);
CREATE INDEX t_time_price_ap_idautomatedpoint_timepriceid_idx ON t_time_price_ap (idautomatedpoint, timepriceid);

-- table: t_time_price_items
CREATE TABLE t_time_price_items (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  timepriceid integer,
  itemid      integer,
  price       real
);
CREATE INDEX t_time_price_items_timepriceid_itemid_idx ON t_time_price_items (timepriceid, itemid);

-- table: s_discount
-- servicepercent -1 means the outlet's own service percent.
CREATE TABLE s_discount (
  id                            integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name                          varchar(255),
  percentvalue                  integer DEFAULT 0,
  usediscountsincafe            integer DEFAULT 0,
  usediscountsinfastfood        integer DEFAULT 0,
  useserviceincafe              integer DEFAULT 0,
  useserviceinfastfood          integer DEFAULT 0,
  servicepercent                integer,
  usePositionDiscount           integer DEFAULT 0,
  usecertificates               integer DEFAULT 0,
  certificateid                 integer DEFAULT 0,
  useCumulativeDiscount         integer DEFAULT 0,
  sumForCumulativeDiscount      real DEFAULT 0,
  usesumdiscount                integer DEFAULT 0,
  sumvalue                      real DEFAULT 0,
  use_gifts_in_cafe             integer DEFAULT 0,
  use_gifts_in_fastfood         integer DEFAULT 0,
  use_balance_in_fastfood       integer DEFAULT 0,
  use_balance_in_cafe           integer DEFAULT 0,
  useCumulativeSystemInCafe     integer DEFAULT 0,
  useCumulativeSystemInFastFood integer DEFAULT 0
);

-- table: t_discount_items
CREATE TABLE t_discount_items (
  id              integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  discountid      integer,
  itemid          integer,
  servicepercent  integer DEFAULT 0,
  discountpercent integer DEFAULT 0
);
CREATE INDEX t_discount_items_discountid_itemid_idx ON t_discount_items (discountid, itemid);

-- table: t_discount_clients
-- clientid is a client, a client folder, or -1 for every client.
CREATE TABLE t_discount_clients (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  discountid integer,
  clientid   integer
);
CREATE INDEX t_discount_clients_clientid_idx ON t_discount_clients (clientid);
CREATE INDEX t_discount_clients_discountid_idx ON t_discount_clients (discountid);

-- table: t_discount_ap
CREATE TABLE t_discount_ap (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  discountid integer,
  apid       integer
);
CREATE INDEX t_discount_ap_apid_discountid_idx ON t_discount_ap (apid, discountid);

-- table: t_discount_time
CREATE TABLE t_discount_time (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  discountid integer,
  datebegin  datetime,
  dateend    datetime,
  timestart  time,
  timeend    time,
  one        integer DEFAULT 0,
  two        integer DEFAULT 0,
  three      integer DEFAULT 0,
  four       integer DEFAULT 0,
  five       integer DEFAULT 0,
  six        integer DEFAULT 0,
  seven      integer DEFAULT 0
);
CREATE INDEX t_discount_time_discountid_idx ON t_discount_time (discountid);

-- table: s_certificates
CREATE TABLE s_certificates (
  id     integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  itemid integer,
  sum    real
);
CREATE INDEX s_certificates_itemid_idx ON s_certificates (itemid);

-- table: s_types_of_payment
CREATE TABLE s_types_of_payment (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name         varchar(255),
  mark_deleted integer DEFAULT 0
);

-- table: s_clients
-- Rows from the cloud carry name, phone and address as their 4th, 12th and 13th
-- values. The search_client_* columns are filled locally (upper-cased copies)
-- and are never sent by the cloud.
CREATE TABLE s_clients (
  id                    integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  parentid              integer DEFAULT 0,
  isgroup               integer DEFAULT 0,
  name                  varchar(255),
  phone                 varchar(50),
  address               varchar(255),
  shtrih                varchar(255),
  info                  text,
  birthday              date,
  photo                 varchar(500),
  mark_deleted          integer DEFAULT 0,
  search_client_name    varchar(255),
  search_client_phone   varchar(50),
  search_client_address varchar(255)
);
CREATE INDEX s_clients_parentid_idx ON s_clients (parentid);
CREATE INDEX s_clients_shtrih_idx ON s_clients (shtrih);
CREATE INDEX s_clients_search_client_name_idx ON s_clients (search_client_name);

-- table: r_client_sum
CREATE TABLE r_client_sum (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  clientid integer,
  idap     integer,
  summa    real DEFAULT 0
);
CREATE INDEX r_client_sum_clientid_idap_idx ON r_client_sum (clientid, idap);

-- table: d_balance_total
-- Rows from the cloud are matched on clientid, not on id.
CREATE TABLE d_balance_total (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  clientid integer NOT NULL,
  points   real DEFAULT 0,
  deposit  real DEFAULT 0
);
CREATE UNIQUE INDEX d_balance_total_clientid_idx ON d_balance_total (clientid);

-- table: s_giftlevels
CREATE TABLE s_giftlevels (
  id              integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name            varchar(255),
  leveltype       integer,
  pointscount     integer,
  leveldiscountid integer,
  itemid          integer,
  itemcount       real
);
CREATE INDEX s_giftlevels_leveldiscountid_idx ON s_giftlevels (leveldiscountid);

-- table: s_gifts
CREATE TABLE s_gifts (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  levelid  integer,
  itemid   integer,
  quantity real
);
CREATE INDEX s_gifts_levelid_idx ON s_gifts (levelid);

-- table: s_location
CREATE TABLE s_location (
  id      integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name    varchar(255),
  pointid integer
);
CREATE INDEX s_location_pointid_idx ON s_location (pointid);

-- table: s_objects
-- pos_port is the power-controller channel, numbered from 0, set locally.
CREATE TABLE s_objects (
  id             integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name           varchar(255),
  servicepercent integer,
  locationid     integer,
  pos_port       integer
);
CREATE INDEX s_objects_locationid_idx ON s_objects (locationid);

-- table: t_object_design
CREATE TABLE t_object_design (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name         varchar(255),
  objectid     integer,
  x            integer,
  y            integer,
  status       integer DEFAULT 0,
  object_h     integer DEFAULT 0,
  object_w     integer DEFAULT 0,
  object_shape integer DEFAULT 0
);
CREATE UNIQUE INDEX t_object_design_objectid_idx ON t_object_design (objectid);

-- table: t_object_design_link
CREATE TABLE t_object_design_link (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  orderid  integer,
  objectid integer
);
CREATE UNIQUE INDEX t_object_design_link_orderid_objectid_idx ON t_object_design_link (orderid, objectid);
CREATE INDEX t_object_design_link_objectid_idx ON t_object_design_link (objectid);

-- table: s_tarifs
CREATE TABLE s_tarifs (
  id               integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name             varchar(255),
  itemid           integer,
  interval_default integer,
  price_default    real,
  dtstart          datetime
);

-- table: t_tarifs
CREATE TABLE t_tarifs (
  id            integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  tarifid       integer,
  interval      integer,
  price         real,
  timeStart_tar time,
  timeEnd_tar   time,
  mon           integer DEFAULT 0,
  tue           integer DEFAULT 0,
  wed           integer DEFAULT 0,
  thu           integer DEFAULT 0,
  fri           integer DEFAULT 0,
  sat           integer DEFAULT 0,
  sun           integer DEFAULT 0
);
CREATE INDEX t_tarifs_tarifid_idx ON t_tarifs (tarifid);

-- table: t_object_tarif
CREATE TABLE t_object_tarif (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  tarifid  integer,
  idobject integer
);
CREATE INDEX t_object_tarif_idobject_idx ON t_object_tarif (idobject);

-- table: t_order_object_tarif_link
-- At most one running session per object. dt_stop NULL means open-ended.
CREATE TABLE t_order_object_tarif_link (
  id        integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  object_id integer,
  order_id  integer,
  dt        datetime,
  dt_stop   datetime DEFAULT NULL,
  tarifid   integer
);
CREATE UNIQUE INDEX t_order_object_tarif_link_object_id_idx ON t_order_object_tarif_link (object_id);
CREATE INDEX t_order_object_tarif_link_order_id_idx ON t_order_object_tarif_link (order_id);

-- table: t_order_object_tarif_link_finished
CREATE TABLE t_order_object_tarif_link_finished (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  orderid  integer,
  objectid integer
);
CREATE INDEX t_order_object_tarif_link_finished_orderid_idx ON t_order_object_tarif_link_finished (orderid);

-- table: s_journal
-- objectid -1 marks a salon booking.
CREATE TABLE s_journal (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  dt_j       datetime,
  dtstart    datetime,
  dtend      datetime,
  authorid   integer,
  employeeid integer DEFAULT 0,
  objectid   integer,
  clientid   integer,
  note       text,
  color      varchar(50),
  idap       integer
);
CREATE INDEX s_journal_idap_dt_j_idx ON s_journal (idap, dt_j);

-- table: s_warehouse
CREATE TABLE s_warehouse (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: temp_remains
CREATE TABLE temp_remains (
  id          integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  item_id     integer,
  quantity    real,
  warehouseid integer,
  parentid    integer
);
CREATE UNIQUE INDEX temp_remains_item_id_warehouseid_idx ON temp_remains (item_id, warehouseid);

-- table: temp_material
CREATE TABLE temp_material (
  id                integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  item_id           integer,
  warehouseid       integer,
  warehousename     varchar(255),
  typeinoutid       integer,
  typeinoutname     varchar(255),
  measureid         integer,
  measurename       varchar(255),
  before_quantity   real,
  before_costprice  real,
  before_costsum    real,
  after_quantity    real,
  after_costprice   real,
  after_costsum     real,
  income_quantity   real,
  income_costprice  real,
  income_costsum    real,
  outcome_quantity  real,
  outcome_costprice real,
  outcome_costsum   real
);

-- table: s_organizations
CREATE TABLE s_organizations (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: s_type_inout
CREATE TABLE s_type_inout (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: d_receipt
-- idlink is the document number given by the cloud, not an upload marker.
CREATE TABLE d_receipt (
  id             integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  idout          varchar(50),
  idlink         varchar(50) DEFAULT NULL,
  dt             datetime,
  employeeid     integer,
  organizationid integer,
  clientid       integer,
  warehouseid    integer,
  type_inout     integer,
  total          real,
  note           text,
  conducted      integer DEFAULT 0
);

-- table: t_receipt
CREATE TABLE t_receipt (
  id              integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  parentid        integer DEFAULT 0,
  isgroup         integer DEFAULT 0,
  dt              datetime,
  total           real,
  specificationid integer,
  multip          real,
  measureid       integer,
  quantity        real,
  itemid          integer,
  documentid      integer
);
CREATE INDEX t_receipt_documentid_idx ON t_receipt (documentid);

-- table: tmp_d_receipt
CREATE TABLE tmp_d_receipt (
  id             integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  idout          varchar(50),
  idlink         varchar(50) DEFAULT NULL,
  dt             datetime,
  employeeid     integer,
  organizationid integer,
  clientid       integer,
  warehouseid    integer,
  type_inout     integer,
  total          real,
  note           text,
  conducted      integer DEFAULT 0
);

-- table: tmp_t_receipt
-- is_saved: 0 added here, 1 copied from t_receipt, 2 marked for removal.
CREATE TABLE tmp_t_receipt (
  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  documentid integer,
  itemid     integer,
  quantity   real,
  measureid  integer,
  total      real,
  multip     real,
  dt         datetime,
  is_saved   integer DEFAULT 0
);
CREATE INDEX tmp_t_receipt_documentid_idx ON tmp_t_receipt (documentid);

-- table: r_items_quantity
CREATE TABLE r_items_quantity (
  id       integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  itemid   integer DEFAULT NULL,
  barcode  varchar(255),
  quantity real
);
CREATE UNIQUE INDEX r_items_quantity_barcode_idx ON r_items_quantity (barcode);
CREATE INDEX r_items_quantity_itemid_idx ON r_items_quantity (itemid);

-- table: df_request
-- closed is the request state: 0 new, 1 taken, 2 printed, 3 paid, 4 deleted.
CREATE TABLE df_request (
  id           integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  ap_id        integer,
  closed       integer DEFAULT 0,
  create_ap_id integer,
  create_dt    datetime,
  dt           datetime,
  status_id    integer,
  client_id    integer,
  tel          varchar(50),
  adress       varchar(255),
  note         text
);
CREATE INDEX df_request_ap_id_closed_idx ON df_request (ap_id, closed);

-- table: tf_request
CREATE TABLE tf_request (
  id        integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  requestid integer,
  itemid    integer,
  quantity  real,
  price     real,
  sum       real,
  note      text
);
CREATE INDEX tf_request_requestid_idx ON tf_request (requestid);

-- table: s_request_status
CREATE TABLE s_request_status (
  id   integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  name varchar(255)
);

-- table: chat
CREATE TABLE chat (
  id            integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  from_ap       integer,
  to_ap         integer,
  from_employee integer,
  to_employee   integer,
  msg           text,
  dt            datetime,
  viewed        integer DEFAULT 0
);
CREATE INDEX chat_to_ap_from_ap_idx ON chat (to_ap, from_ap);

-- table: s_email_report
CREATE TABLE s_email_report (
  id integer PRIMARY KEY AUTOINCREMENT NOT NULL
);
