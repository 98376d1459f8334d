#pragma once
// The Metadata tab's editor mode: the listed files on the left and, on the right, the form
// (MetadataForm) of the first selected file. The draft, the selection and the undo history of
// field edits are this screen's state, and it carries out what the form asks; the drafts of every
// file, loading and saving belong to the Store (MetadataDrafts).
#include "metadata/meta_fields.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_form.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// The form's widgets (QLineEdit, QPushButton…) are declared with the form.
class Dialogs;
class MetadataFileListModel;
class QScrollArea;
class QStackedWidget;
class QTreeView;
class QVBoxLayout;
class Store;

class MetadataEditor : public QWidget {
    Q_OBJECT
public:
    MetadataEditor(Store& store, Dialogs& dialogs, QWidget* parent = nullptr);
    ~MetadataEditor() override;

    // Editor mode comes on screen: with nothing selected the first listed file is selected; the
    // draft is loaded anew either way.
    void appear();

    // ---- state ----
    const QSet<QUuid>& selection() const { return m_selection; }
    // Selects the rows of these ids in the file list (which loads the draft).
    void setSelection(const QSet<QUuid>& ids);
    std::optional<FileItem> primary() const;
    QList<FileItem> targets() const;
    const MetaFields& draft() const { return m_draft; }
    const QString& nameDraft() const { return m_nameDraft; }
    int historySize() const { return m_history.size(); }
    bool reading() const { return m_reading; }

    // ---- operations ----
    void loadDraft();
    void pushDraftHistory();
    void undoMetaEdit();
    void saveSelected();
    void applyToFiles();
    void revertDraft();
    void renameConfirmation();

    // ---- widgets, for tests ----
    QTreeView* fileList() const { return m_list; }
    QWidget* emptyPlaceholder() const { return m_placeholder; }
    QWidget* form() const { return m_form; }
    QLabel* selectPrompt() const { return m_selectPrompt; }
    QLineEdit* nameField() const { return m_form ? m_form->nameField() : nullptr; }
    QPushButton* renameButton() const { return m_form ? m_form->renameButton() : nullptr; }
    QPushButton* saveButton() const { return m_form ? m_form->saveButton() : nullptr; }
    QPushButton* applyButton() const { return m_form ? m_form->applyButton() : nullptr; }
    QPushButton* revertButton() const { return m_form ? m_form->revertButton() : nullptr; }
    QPushButton* undoButton() const { return m_form ? m_form->undoButton() : nullptr; }
    QProgressBar* progress() const { return m_form ? m_form->progress() : nullptr; }
    QCheckBox* dateSwitch() const { return m_form ? m_form->dateSwitch() : nullptr; }
    QDateTimeEdit* datePicker() const { return m_form ? m_form->datePicker() : nullptr; }
    // The text field of the row with this label (as shown now); nullptr when there is none.
    QLineEdit* field(const QString& label) const;
    // The checkbox of a logging or custom key shown as one; nullptr when there is none.
    QCheckBox* flag(const QString& key) const;
    // The labels of the text rows, top to bottom.
    QStringList fieldLabels() const;
    // The keys of the read-only technical rows, top to bottom.
    QStringList technicalKeys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPlaceholder();
    QWidget* buildSplit();
    void onListSelectionChanged();
    void onItemsChanged();
    void selectRows(const QSet<QUuid>& ids);
    void setDraft(const MetaFields& draft);
    void followShownFile();
    void refresh();
    MetadataForm::Shape currentShape() const;
    void rebuildForm();
    void connectForm();
    void syncValues();
    void updateActions();
    // The shown file's record as last read or saved, against which its edits are counted.
    MetaFields shownOriginal() const;

    QStringList customKeys() const;
    QStringList shownTechnicalKeys() const;
    void editCustomFlag(const QString& key, bool on);
    void switchDate(bool on);

    Store& m_store;
    Dialogs& m_dialogs;

    // The screen's own state.
    QSet<QUuid> m_selection;
    MetaFields m_draft;
    QString m_nameDraft;
    QString m_shownName;  // the shown file's name when the name field last took it
    DraftHistory m_history;
    std::optional<QString> m_lastFieldKey;
    bool m_reading = false;  // the shown movie's read has not ended

    MetadataFileListModel* m_model = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    QTreeView* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_paneLayout = nullptr;
    QLabel* m_selectPrompt = nullptr;
    MetadataForm* m_form = nullptr;
    QList<QPointer<QWidget>> m_retiredForms;  // replaced forms waiting for their deferred deletion
    std::optional<MetadataForm::Shape> m_shape;
    bool m_restoringSelection = false;
};
