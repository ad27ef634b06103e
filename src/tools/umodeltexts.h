// The catalogue texts a data model titles its entries with, for the window and the command line alike.
#pragma once

#include "model/udatamodel.h"

// The root, default entry title and default entry text in the catalogue's present language.
[[nodiscard]] TModelTexts CatalogueModelTexts();
