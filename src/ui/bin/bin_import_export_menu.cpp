/*
 * Builds the Bin's Import/Export menu. Four formats appear in both submenus, and Export adds EDL
 * and a CSV field-mapping entry. attachImportExportMenu fills the menu once and again on every
 * aboutToShow, so the Export submenu's enabled state reflects the file list at the moment the menu
 * opens. Import asks for one file and passes its path and format id to BinImport. Export builds
 * the text first, then asks where to save it.
 */
#include "bin_import_export_menu.h"

#include "bin/bin_controller.h"
#include "bin/bin_export.h"
#include "bin/bin_import.h"
#include "bin_toolbar.h"
#include "common/dialogs.h"
#include "common/icons.h"
#include "platform/lang.h"
#include "root/store.h"

#include <QMenu>

namespace {
// id is the format identifier passed to BinImport and BinExport; en and zh are the menu labels.
struct Format {
    const char* id;
    const char* en;
    const char* zh;  // the same names, in full-width brackets
};
constexpr Format kFormats[] = {{"csv", "CSV / TSV", "CSV / TSV"},
                               {"ale", "ALE (Avid)", "ALE（Avid）"},
                               {"fcpxml", "FCPXML", "FCPXML"},
                               {"xml7", "XML (FCP 7)", "XML（FCP 7）"}};

void importFile(Store& store, Dialogs& dialogs, const QString& formatId)
{
    Dialogs::OpenPanel panel;
    panel.multiple = false;
    // Only an accepted panel imports; multiple is false, so only the first path is used.
    const Dialogs::OpenResult chosen = dialogs.openPanel(panel);
    if (chosen.accepted())
        BinImport::importFile(store, store.files(), store.bin(), store.intake(), chosen.paths.first(), formatId);
}

void exportFile(Store& store, Dialogs& dialogs, const QString& formatId)
{
    // The text is made before the panel opens, from the rows as they stand now.
    const BinExport::FileText file = BinExport::exportText(store.bin(), formatId);
    Dialogs::SavePanel panel;
    panel.fileName = BinExport::proposedFileName(formatId);
    // A cancelled panel or an empty path writes nothing, and the text already built is dropped.
    const std::optional<QString> path = dialogs.savePanel(panel);
    if (path && !path->isEmpty())
        BinExport::writeFile(store, *path, file);
}

void fill(QMenu* menu, Store& store, Dialogs& dialogs, const std::function<void()>& openFieldMapSheet)
{
    // The menu is cleared first, so each refill replaces the entries instead of appending to them.
    clearMenu(menu);
    QMenu* in = menu->addMenu(symbolIcon("square.and.arrow.down"), L("Import", "导入"));
    // The id is converted to a QString when the menu is filled and captured by value; store and
    // dialogs are captured by reference, so they must outlive the menu.
    for (const Format& f : kFormats)
        in->addAction(L(f.en, f.zh), menu,
                      [&store, &dialogs, id = QString::fromUtf8(f.id)] { importFile(store, dialogs, id); });
    QMenu* out = menu->addMenu(symbolIcon("square.and.arrow.up"), L("Export", "导出"));
    // Export is disabled while there are no files; Import is always available.
    out->setEnabled(!store.items().isEmpty());
    for (const Format& f : kFormats)
        out->addAction(L(f.en, f.zh), menu,
                       [&store, &dialogs, id = QString::fromUtf8(f.id)] { exportFile(store, dialogs, id); });
    // EDL is offered for export only.
    out->addAction(L("EDL (CMX 3600)", "EDL（CMX 3600）"), menu,
                   [&store, &dialogs] { exportFile(store, dialogs, QStringLiteral("edl")); });
    out->addSeparator();
    QAction* mapping = out->addAction(symbolIcon("list.bullet.rectangle"), L("CSV field mapping…", "CSV 字段映射…"),
                                      menu, openFieldMapSheet);
    mapping->setToolTip(L("Choose which columns CSV export includes, their order, and header names — save as a "
                          "reusable preset.",
                          "选择 CSV 导出包含哪些列、顺序、以及表头名称 —— 可存成预设复用。"));
    out->setToolTipsVisible(true);
}
}  // namespace

void attachImportExportMenu(QMenu* menu, Store& store, Dialogs& dialogs, std::function<void()> openFieldMapSheet)
{
    // This first fill uses openFieldMapSheet before the lambda below moves it into its capture, so
    // the two lines must stay in this order.
    fill(menu, store, dialogs, openFieldMapSheet);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &store, &dialogs, open = std::move(openFieldMapSheet)] {
        fill(menu, store, dialogs, open);
    });
}
