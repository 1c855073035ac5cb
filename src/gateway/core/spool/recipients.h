#pragma once

#include <vector>

#include "gateway/core/settings/gateway_settings.h"

// Whom a teacher can pass a waiting mail on to.

namespace kuralim::gateway {

struct Redirection {
    /// What the server routes by, put before the subject: a pupil's five digits, a class's name, a grade or "全校".
    Sjis recipient;
    bool toPupil = false;
};

struct RecipientChoice {
    Sjis label;
    Redirection redirection;
};

/// The whole school, a grade or a class.
struct RecipientPlace {
    Sjis name;
    /// 0 for the school and the grades, which have only their board.
    int classCode = 0;
};

std::vector<RecipientPlace> ListPlaces(const GatewaySettings& settings);

/// A class's board, if it has one, and its members.
std::vector<RecipientChoice> FillMembers(const GatewaySettings& settings, const RecipientPlace& place);

}  // namespace kuralim::gateway
