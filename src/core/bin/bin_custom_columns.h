#pragma once
// Adding custom columns to the bin: one named by the user (optionally a checkbox column) or a
// fixed group at once. Owned by the BinController.
#include "metadata/meta_drafts_state.h"
#include "model/state_slot.h"

#include <QStringList>
#include <utility>

class BinController;
class Settings;
class StatusLine;

class BinCustomColumns {
public:
    BinCustomColumns(BinController& bin, StatusLine& status, StateSlot<MetaDrafts> meta, Settings& settings)
        : m_bin(bin), m_status(status), m_meta(std::move(meta)), m_settings(settings)
    {}

    void addCustomColumn();
    void addColumns(const QStringList& names);

private:
    BinController& m_bin;
    StatusLine& m_status;
    StateSlot<MetaDrafts> m_meta;
    Settings& m_settings;
};
