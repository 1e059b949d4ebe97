declare module "d3-force-3d";
