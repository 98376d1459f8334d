/*
 * Declares the NetworkParts functions that network_module.cpp places in NetworkModule::Table. Each
 * signature must match its function-pointer field there, or the table's initializer won't compile.
 */
#pragma once
// The module's pieces behind its table (network_module.h).
#include "network_module.h"

namespace NetworkParts {

NetworkModule::HttpAnswer exchange(const QUrl& url, const QByteArray* postBody, int timeoutMs, qint64 maxBytes);
void stopExchanges();
void fetch(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
           std::function<void(const NetworkModule::FetchResult&)> done);
NetworkModule::HandOff handOff(const QStringList& paths, int waitMs, const QString& path);
bool listen(const QString& path, QObject* parent, std::function<void(const QStringList&)> received);

}  // namespace NetworkParts
