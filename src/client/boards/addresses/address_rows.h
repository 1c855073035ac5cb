#pragma once

#include "client/boards/addresses/address_book.h"
#include "client/shell/lists/row_model.h"

namespace kuralim::client {

enum class AddressView {
    Recommended,  ///< With each recommendation's comment.
    Everyone,     ///< With memos, and a check box for the recommendation.
    Own,          ///< With memos.
    Found,        ///< Names and places only, beside the map or the keywords.
};

std::vector<Column> AddressColumns(AddressView view);
std::vector<Row> AddressRows(const std::vector<AddressEntry>& entries, AddressView view);

/// Names sort by reading and places from north to south. The school with the number `firstTelephone`, if one is
/// given, comes before all places.
SortKeys AddressSortKeys(const Sjis& firstTelephone);
SortOrder InitialAddressOrder(AddressView view);

}  // namespace kuralim::client
