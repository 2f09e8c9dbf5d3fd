#pragma once
// The role codes kept in Rep.srvrole; menus, folders and lead lists are cut down by them.

constexpr long RoleAdministrator = 1;
constexpr long RoleManager = 2;
constexpr long RoleSalesRep = 3;
