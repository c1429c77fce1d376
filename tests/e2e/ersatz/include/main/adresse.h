// Stand-in for the address selection until the real one is merged.
#pragma once
#include <string>
#include <vector>
#include "url/url.h"
url::Url adresse_bestimmen(const std::vector<std::string>& argumente);
