#include "printing/tdm_print.h"

#include "data/app_state.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "printing/report_printer.h"
#include "printing/report_template.h"

TDM_PRINT::TDM_PRINT(TDM_BASE& base, app_state& state, const ap_config_struct& config, print_environment env)
    : base_(base), state_(state), config_(config), env_(std::move(env)) {
    if (env_.catalog != nullptr) {
        list_prn_ = env_.catalog->names();
        default_printer_ = env_.catalog->default_name();
    }
}

TDM_PRINT::~TDM_PRINT() = default;

QString TDM_PRINT::get_printer_name(const QString& kind) const {
    QString name;
    if (kind == "pre") {
        name = config_.default_printer;
    } else if (kind == "final") {
        name = config_.default_printer_final;
    } else if (kind == "sub") {
        name = config_.default_printer_sub;
    }
    return name.isEmpty() ? default_printer_.section(',', 0, 0) : name;
}

QString TDM_PRINT::format_money_text(const QString& text) const {
    return text;
}

std::optional<report_document> TDM_PRINT::load_document(const QString& name, QString* error) const {
    const QString folder = env_.reports_dir.isEmpty() ? reports_folder() : env_.reports_dir;
    std::optional<report_template> source =
        load_report_template(folder, name, config_.paper_58 ? paper_width::mm58 : paper_width::mm80, error);
    if (!source) {
        return std::nullopt;
    }
    return report_document(std::move(*source));
}

bool TDM_PRINT::send(const report_document& document, const QString& printer, const QString& copy_suffix,
                     QString* error) {
    (void)copy_suffix;
    if (env_.printer == nullptr) {
        if (error != nullptr) {
            *error = missing_printer_text(printer);
        }
        return false;
    }
    return env_.printer->print(document, printer, error);
}
