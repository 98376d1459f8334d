/*
 * Exports the module's table: the version, then each NetworkParts function in Table's field order.
 */
#include "network_parts.h"

extern "C" Q_DECL_EXPORT const NetworkModule::Table* brindlecove_network_module()
{
    static const NetworkModule::Table table = {
        NetworkModule::version, NetworkParts::exchange, NetworkParts::stopExchanges,
        NetworkParts::fetch,    NetworkParts::handOff,  NetworkParts::listen,
    };
    return &table;
}
